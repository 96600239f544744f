#pragma once
// One item a player bought in the shop: its type (a ShopItemType value) and its number
// within that type.

namespace fpsclient {

struct qn_ShopPurchase {
  int TypeID = 0;
  int ID = 0;
  bool operator==(const qn_ShopPurchase&) const = default;
};

}  // namespace fpsclient
