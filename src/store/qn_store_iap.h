#pragma once
// The in-app purchase manager: registers the catalogue's coin packs with the phone's store as
// consumable products, starts purchases, takes the store's reports and confirms a purchase once it
// has been credited. A settings asset ("StoreIAP" in the resources: useStoreMetadata,
// LogRequests), one per run. Main thread only; the store calls back on it.

#include <string>

#include "fpsclient/platform/purchasing/products.h"

namespace fpsclient {

namespace purchasing {
class Controller;
}

class qn_StoreIAP : public purchasing::Listener {
 public:
  // The manager of the running engine; nullptr while its asset is missing (the next call tries
  // again).
  static qn_StoreIAP* Instance();

  void InitializeIfNeeded();
  bool IsInitialized() const;
  void BuyProductID(const std::string& productId);
  void ConfirmPendingPurchase();
  // The store's transaction ID of the purchase being processed; empty when there is none. The
  // handler credits under it, so a purchase reported again is never credited twice.
  std::string PendingTransactionID() const;
  void RestorePurchases();
  // Writes the line when LogRequests is set.
  void Log(const std::string& log) const;

  void OnInitialized(purchasing::Controller* controller,
                     purchasing::Extensions* extensions) override;
  void OnInitializeFailed(purchasing::StartFailure error) override;
  purchasing::ProcessingResult ProcessPurchase(const purchasing::PurchaseEvent& args) override;
  void OnPurchaseFailed(purchasing::Product* product,
                        purchasing::PurchaseFailure failureReason) override;

  bool useStoreMetadata = true;
  bool LogRequests = false;

 private:
  purchasing::Controller* controller = nullptr;
  purchasing::Extensions* extensions = nullptr;
  purchasing::Product* pendingProduct = nullptr;
};

}  // namespace fpsclient
