#pragma once
// Turns a completed coin-pack purchase into coins: credits the pack's amount to the kit's purse of
// the local player under the store's transaction ID, then confirms the purchase, refreshes the
// lobby's coin text and shows the shop's notice. A purchase already credited (the game died before
// confirming it) is only confirmed; one whose credit fails is left unconfirmed, with no notice and
// the reason logged, and the store reports it again at the next start.

#include <string>

namespace fpsclient {

class qn_StoreIAPShopHandler {
 public:
  // Subscribed to the catalogue's purchase-complete event; the receipt is not used.
  void OnPurchaseResult(const std::string& productID, const std::string& receip);
};

}  // namespace fpsclient
