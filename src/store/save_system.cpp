/*
 * Moves the armory's lists between a qn_WeaponsLoadout and one file on disk. Saving turns the
 * screen into a PurchaseWeaponData, then into bytes for an atomic write. Loading reads the bytes
 * back, and Load sorts each failure into one of three codes that tell the caller whether a later
 * save may use the path. WriteRecord and ReadRecord do the plain input and output, while Load
 * alone moves a file aside. Nothing is kept in memory between calls.
 */
#include "fpsclient/store/save_system.h"

#include <span>

#include "fpsclient/platform/engine/atomic_file.h"
#include "fpsclient/platform/engine/binary_serializer.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/store/qn_weapons_loadout.h"

namespace fpsclient {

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
  // Has to come before the move: an Io error does not show that the content is bad, so a file that
  // may hold a good record stays under its own name.
  if (error.code == engine::ErrorCode::Io) {
    engine::Debug::LogWarning("The armory save file " + error.message +
                              "; it is left as it is and nothing is saved over it");
    return record;
  }
  // Moved out of the way rather than written over: what the player bought may still be in it.
  engine::Result<std::string> aside = engine::KeepFileAside(path);
  if (!aside) {
    engine::Debug::LogWarning("The armory save file " + error.message +
                              " and could not be kept aside (" + aside.error().message +
                              "); it is left as it is and nothing is saved over it");
    // Answers Io even though the content was read and rejected, since the file still occupies the
    // path and Malformed would allow a save to replace it.
    return engine::Error{engine::ErrorCode::Io,
                         error.message + "; not kept aside: " + aside.error().message};
  }
  engine::Debug::LogWarning("The armory save file " + error.message + "; kept it as " + *aside +
                            " and started afresh");
  // WrongType ends up as Malformed here too, so a caller has just one code that means the path is
  // free.
  return engine::Error{engine::ErrorCode::Malformed, error.message + "; kept as " + *aside};
}

bool SaveSystem::WriteRecord(const std::string& path, const PurchaseWeaponData& record) {
  const std::vector<std::uint8_t> bytes = engine::WriteBinary(record);
  engine::Result<void> written = engine::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) {
    engine::Debug::LogError("Cannot write the armory save file " + path + " (" +
                            written.error().message + ")");
  }
  return static_cast<bool>(written);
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

}  // namespace fpsclient
