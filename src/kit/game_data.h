#pragma once
// The kit's game data: the staff list, the staff entry of the local player, the coins a new
// account starts with, the game's version and the weapon list. Loaded from the resources asset
// "GameData":
//
//   {"gameVersion": "1.0.0", "startingCoins": 100,
//    "staff": [{"userName": "Lead", "role": "Admin", "color": [1, 0, 0, 1]}],
//    "weapons": [{"gunID": 0, "name": "Viper", "picture": "viper_icon"}]}
//
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "fpsclient/catalogue/gun_info.h"
#include "fpsclient/platform/engine/math.h"

namespace fpsclient::kit {

enum class StaffRole { Admin, Moderator };

struct StaffEntry {
  std::string userName;  // the player's nick name
  StaffRole role = StaffRole::Moderator;
  engine::Color color;  // the name's colour in chat and lists
  bool operator==(const StaffEntry&) const = default;
};

class GameData {
 public:
  // The game data of the running engine, loaded on first use. nullptr while the asset "GameData"
  // is missing or does not read (every call tries again).
  static GameData* Instance();

  std::string gameVersion;
  int startingCoins = 0;
  std::vector<StaffEntry> staff;
  std::optional<StaffEntry> localPlayerStaff;  // none: the local player is not staff
  std::vector<GunInfo> weapons;                // the weapon list; gun IDs are unique

  // The weapon record of a gun ID; nullptr when the weapon list has none.
  const GunInfo* GetWeapon(int gunID) const;
};

}  // namespace fpsclient::kit
