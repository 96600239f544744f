#pragma once
// The kit's record of one weapon of its weapon list.

#include <string>

namespace fpsclient {

struct GunInfo {
  std::string name;     // shown on the kill camera and in the shop
  int gunID = 0;        // the weapon's number in the weapon list
  std::string picture;  // sprite name
};

}  // namespace fpsclient
