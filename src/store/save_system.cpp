#include "store/save_system.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/atomic_file.h"
#include "platform/engine/binary_serializer.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "store/qn_weapons_loadout.h"

bool SaveSystem::SaveUpdateWeaponPurchasing(const qn_WeaponsLoadout& wpLoadout) {
  return WriteRecord(Path(), PurchaseWeaponData(wpLoadout));
}

std::optional<PurchaseWeaponData> SaveSystem::LoadWeaponData() {
  const std::string path = Path();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    engine::Debug::LogError("file do not exists " + path);
    return std::nullopt;
  }
  return ReadRecord(path);
}

bool SaveSystem::WriteRecord(const std::string& path, const PurchaseWeaponData& record) {
  const std::vector<std::uint8_t> bytes = engine::WriteBinary(record);
  const bool ok = static_cast<bool>(engine::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  if (!ok) engine::Debug::LogError("Cannot write the armory save file " + path);
  return ok;
}

std::optional<PurchaseWeaponData> SaveSystem::ReadRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte past the limit tells a file that is too large without reading the rest of it.
  std::vector<std::uint8_t> bytes(kLargestFile + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  const auto count = static_cast<std::size_t>(in.gcount());
  if (count > kLargestFile) return std::nullopt;
  bytes.resize(count);
  return engine::ReadBinary<PurchaseWeaponData>(bytes);
}

std::string SaveSystem::Path() {
  return engine::Engine::Current()->persistentDataPath() + "/armoryData.data";
}
