#pragma once
// The armory save file: one PurchaseWeaponData in the engine's binary object format at the
// persistent data folder + "/armoryData.data". A save replaces the whole file atomically, so a
// crash during a save leaves the old record or the new one. Loading refuses, as no record, a file
// holding anything else: another type, a truncated or damaged record, bytes after it, or more
// bytes than any armory needs (such a file is not read at all). Main thread only.

#include <optional>
#include <string>

#include "store/purchase_weapon_data.h"

class SaveSystem {
 public:
  // False (and the error logged) when the file could not be replaced.
  static bool SaveUpdateWeaponPurchasing(const qn_WeaponsLoadout& wpLoadout);
  // Logs "file do not exists " + the path when there is no file.
  static std::optional<PurchaseWeaponData> LoadWeaponData();

  // The same on a path of the caller's.
  static bool WriteRecord(const std::string& path, const PurchaseWeaponData& record);
  static std::optional<PurchaseWeaponData> ReadRecord(const std::string& path);

  static std::string Path();

  static constexpr std::size_t kLargestFile = 1 << 20;
};
