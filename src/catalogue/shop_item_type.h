#pragma once
// The kinds of item the kit's shop sells.

namespace fpsclient {

enum class ShopItemType {
  Weapon = 0,
  WeaponCamo = 1,
  PlayerSkin = 2,
  PlayerAccesory = 3,
  None = 99
};

}  // namespace fpsclient
