#pragma once
// The kit's record of what a player has bought in its shop, read from the sign-in reply.

#include <string>
#include <vector>

#include "fpsclient/catalogue/qn_shop_purchase.h"
#include "fpsclient/catalogue/shop_item_type.h"

namespace fpsclient {

class PlayerShopData {
 public:
  // Has the account record read its sign-ins' purchases into this record: it sits below the kit
  // and cannot name it. Whatever reads a sign-in reply calls this first; calling again is harmless.
  static void ServeAccountRecords();

  // Reads the fields of a sign-in reply: keeps field 14 (the empty text when missing) as
  // rawPurchases and decodes it. A text that does not decode gives no purchases and a warning in
  // the log: what the player bought must never keep the player from signing in.
  void ReadAccountFields(const std::vector<std::string>& fields);

  // Whether a purchase of that type and number is in the list.
  bool IsPurchased(ShopItemType type, int id) const;

  std::string rawPurchases;
  std::vector<qn_ShopPurchase> purchases;
};

}  // namespace fpsclient
