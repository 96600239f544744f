#include "store/purchase_weapon_data.h"

#include "store/qn_weapons_loadout.h"

PurchaseWeaponData::PurchaseWeaponData(const qn_WeaponsLoadout& wpLoadout)
    : buyItem(wpLoadout.buyingList),
      purchasedItem(wpLoadout.purchasedList),
      primaryItem(wpLoadout.primaryWeapon),
      secondaryItem(wpLoadout.secondaryWeapon),
      supportItem(wpLoadout.supportWeapon) {}
