/*
 * Copies the armory screen's two key lists and three equipped keys into a save record; the
 * screen's prices stay behind.
 */
#include "fpsclient/store/purchase_weapon_data.h"

#include "fpsclient/store/qn_weapons_loadout.h"

namespace fpsclient {

PurchaseWeaponData::PurchaseWeaponData(const qn_WeaponsLoadout& wpLoadout)
    : buyItem(wpLoadout.buyingList),
      purchasedItem(wpLoadout.purchasedList),
      primaryItem(wpLoadout.primaryWeapon),
      secondaryItem(wpLoadout.secondaryWeapon),
      supportItem(wpLoadout.supportWeapon) {}

}  // namespace fpsclient
