#pragma once
// Turns a completed coin-pack purchase into coins: credits the pack's amount to the kit's purse of
// the local player, refreshes the lobby's coin text and shows the shop's notice.

#include <string>

class qn_StoreIAPShopHandler {
 public:
  // Subscribed to the catalogue's purchase-complete event; the receipt is not used.
  void OnPurchaseResult(const std::string& productID, const std::string& receip);
};
