#pragma once
// The armory save file: one PurchaseWeaponData in the engine's binary object format at the
// persistent data folder + "/armoryData.data". A save replaces the whole file atomically, so a
// crash during a save leaves the old record or the new one.
//
// Loading never loses what is there. A regular file that holds no armory record (damaged, cut
// short, bytes after the record, another type, more bytes than any armory needs) is kept aside as
// "<file>.corrupt-<UTC time>" with a warning, so the player's weapons stay recoverable and a fresh
// save may take the file's place. Anything there that cannot be read (a FIFO, a folder, a file
// without permission) is never waited on and is left alone with a warning: nothing may be saved
// over it. Main thread only.

#include <cstddef>
#include <string>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/store/purchase_weapon_data.h"

namespace fpsclient {

class SaveSystem {
 public:
  // False (and the error logged) when the file could not be replaced.
  static bool SaveUpdateWeaponPurchasing(const qn_WeaponsLoadout& wpLoadout);
  // Load() on the armory's path; also logs "file do not exists " + the path when there is no file.
  static engine::Result<PurchaseWeaponData> LoadWeaponData();

  // The record at path, or why there is none:
  //   Missing    nothing is there (no message);
  //   Malformed  the file held no armory record and was kept aside: a save may take its place;
  //   Io         something is there that could not be read or kept aside: save nothing over it.
  static engine::Result<PurchaseWeaponData> Load(const std::string& path);

  // Only writing or reading the bytes, on a path of the caller's: nothing is kept aside or logged.
  // Reading fails with ReadLocalFile's codes, WrongType for a record of another type, Malformed for
  // any other content; every message starts with the path.
  static bool WriteRecord(const std::string& path, const PurchaseWeaponData& record);
  static engine::Result<PurchaseWeaponData> ReadRecord(const std::string& path);

  static std::string Path();

  static constexpr std::size_t kLargestFile = 1 << 20;
};

}  // namespace fpsclient
