#pragma once
// The statistics the armory shows for one weapon, found by its display name.

#include <string>

namespace fpsclient {

struct GunsDetail {
  GunsDetail(std::string name, float fR, float rT, int dmg, int rng, int acc, std::string gIcon)
      : name(std::move(name)),
        fR(fR),
        rT(rT),
        dmg(dmg),
        rng(rng),
        acc(acc),
        gIcon(std::move(gIcon)) {}

  std::string name;   // the display name inside an item key
  float fR;           // fire rate
  float rT;           // reload time
  int dmg;            // damage
  int rng;            // range
  int acc;            // accuracy
  std::string gIcon;  // the picture's sprite name
};

}  // namespace fpsclient
