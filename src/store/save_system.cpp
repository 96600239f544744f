#include "store/save_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/engine/atomic_file.h"
#include "platform/engine/binary_serializer.h"
#include "platform/engine/engine.h"
#include "platform/engine/local_file.h"
#include "platform/engine/log.h"
#include "store/qn_weapons_loadout.h"

namespace {

// The same stamp as kept-aside stored settings, so support finds both kinds by one pattern.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool Taken(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

bool SaveSystem::SaveUpdateWeaponPurchasing(const qn_WeaponsLoadout& wpLoadout) {
  return WriteRecord(Path(), PurchaseWeaponData(wpLoadout));
}

engine::Result<PurchaseWeaponData> SaveSystem::LoadWeaponData() {
  const std::string path = Path();
  engine::Result<PurchaseWeaponData> record = Load(path);
  if (!record && record.error().code == engine::ErrorCode::Missing) {
    engine::Debug::LogError("file do not exists " + path);
  }
  return record;
}

engine::Result<PurchaseWeaponData> SaveSystem::Load(const std::string& path) {
  engine::Result<PurchaseWeaponData> record = ReadRecord(path);
  if (record) return record;
  const engine::Error& error = record.error();
  if (error.code == engine::ErrorCode::Missing) return record;
  if (error.code == engine::ErrorCode::Io) {
    engine::Debug::LogWarning("The armory save file " + error.message +
                              "; it is left as it is and nothing is saved over it");
    return record;
  }
  // Moved out of the way rather than written over: what the player bought may still be in it.
  std::string aside = path + ".corrupt-" + UtcStamp();
  for (int n = 1; Taken(aside); ++n)
    aside = path + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    engine::Debug::LogWarning("The armory save file " + error.message +
                              " and could not be kept aside (" + why +
                              "); it is left as it is and nothing is saved over it");
    return engine::Error{engine::ErrorCode::Io, error.message + "; not kept aside: " + why};
  }
  engine::Debug::LogWarning("The armory save file " + error.message + "; kept it as " + aside +
                            " and started afresh");
  return engine::Error{engine::ErrorCode::Malformed, error.message + "; kept as " + aside};
}

bool SaveSystem::WriteRecord(const std::string& path, const PurchaseWeaponData& record) {
  const std::vector<std::uint8_t> bytes = engine::WriteBinary(record);
  const bool ok = static_cast<bool>(engine::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  if (!ok) engine::Debug::LogError("Cannot write the armory save file " + path);
  return ok;
}

engine::Result<PurchaseWeaponData> SaveSystem::ReadRecord(const std::string& path) {
  engine::Result<std::string> contents = engine::ReadLocalFile(path, kLargestFile);
  if (!contents) return contents.error();
  engine::Result<PurchaseWeaponData> record = engine::ReadBinary<PurchaseWeaponData>(
      std::span(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()));
  if (record) return record;
  return engine::Error{record.error().code, path + ": " + record.error().message};
}

std::string SaveSystem::Path() {
  return engine::Engine::Current()->persistentDataPath() + "/armoryData.data";
}
