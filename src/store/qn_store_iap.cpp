/*
 * Runs coin-pack purchases between the catalogue and the phone's store. InitializeIfNeeded
 * registers the packs and OnInitialized hands back the controller and extensions, without which no
 * purchase starts. BuyProductID only asks for a purchase; its result arrives later in
 * ProcessPurchase or OnPurchaseFailed. ProcessPurchase keeps the product in pendingProduct and
 * fires the catalogue's event, and ConfirmPendingPurchase closes the purchase and clears that
 * field.
 */
#include "fpsclient/store/qn_store_iap.h"

#include <memory>

#include "fpsclient/catalogue/qn_shop_data.h"
#include "fpsclient/kit/shop_screen.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/per_run.h"
#include "fpsclient/platform/purchasing/store.h"

namespace fpsclient {

namespace {

// A member missing from the asset keeps the default set in the class. One that is not a boolean
// makes the whole asset unusable, so no manager is made from half-read settings.
std::unique_ptr<qn_StoreIAP> LoadSettings() {
  auto asset = engine::Engine::Current()->resources().Load("StoreIAP");
  if (!asset || !asset->is_object()) return nullptr;
  auto manager = std::make_unique<qn_StoreIAP>();
  for (auto [name, member] : {std::pair{"useStoreMetadata", &manager->useStoreMetadata},
                              std::pair{"LogRequests", &manager->LogRequests}}) {
    auto it = asset->find(name);
    if (it == asset->end()) continue;
    if (!it->is_boolean()) return nullptr;
    *member = it->get<bool>();
  }
  return manager;
}

// The shop screen or its overlay may be absent when the store reports, and the call then does
// nothing.
void ShowLoadingOverlay(bool shown) {
  kit::ShopScreen* shop = kit::ShopScreen::Instance();
  if (shop && shop->loadingOverlay) shop->loadingOverlay->SetActive(shown);
}

}  // namespace

qn_StoreIAP* qn_StoreIAP::Instance() {
  static engine::PerRun<qn_StoreIAP> m_Data;
  return m_Data.Get(LoadSettings);
}

// After a failed start both pointers are still null, so a later call asks the store again. Without
// a catalogue the store is asked to start with no products.
void qn_StoreIAP::InitializeIfNeeded() {
  if (!engine::Engine::Current() || IsInitialized()) return;
  purchasing::Configuration builder(purchasing::Module::Standard());
  if (qn_ShopData* shop = qn_ShopData::Instance()) {
    for (const ShopVirtualCoins& pack : shop->CoinsPacks)
      builder.AddProduct(pack.ID, purchasing::ProductType::Consumable);
  }
  // Passing this makes the manager the listener, so the store's reports come back to the On...
  // methods and ProcessPurchase.
  purchasing::Store::Initialize(this, builder);
  Log("In-app purchases: the store has been asked to start");
}

bool qn_StoreIAP::IsInitialized() const {
  return controller != nullptr && extensions != nullptr;
}

void qn_StoreIAP::BuyProductID(const std::string& productId) {
  if (!IsInitialized()) {
    Log("BuyProductID FAIL. Not initialized.");
    return;
  }
  purchasing::Product* product = controller->WithID(productId);
  ShowLoadingOverlay(true);
  if (product && product->availableToPurchase) {
    Log("Purchasing product asynchronously: '" + product->definition.id + "'");
    controller->InitiatePurchase(product);
  } else {
    Log("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
        "purchase");
  }
}

// The field is cleared last because the log line still reads the product's title. Afterwards
// PendingTransactionID returns an empty string.
void qn_StoreIAP::ConfirmPendingPurchase() {
  if (!controller) return;
  controller->ConfirmPendingPurchase(pendingProduct);
  if (pendingProduct) {
    Log("Purchased " + pendingProduct->metadata.localizedTitle + " has been completed!");
  }
  pendingProduct = nullptr;
}

std::string qn_StoreIAP::PendingTransactionID() const {
  return pendingProduct ? pendingProduct->transactionID : std::string();
}

void qn_StoreIAP::RestorePurchases() {
  if (!IsInitialized()) Log("RestorePurchases FAIL. Not initialized.");
}

void qn_StoreIAP::Log(const std::string& log) const {
  if (LogRequests) engine::Debug::Log(log);
}

void qn_StoreIAP::OnInitialized(purchasing::Controller* storeController,
                                purchasing::Extensions* storeExtensions) {
  // The pointers are stored first: the loop below reads the products through controller, and
  // IsInitialized turns true only with both set.
  controller = storeController;
  extensions = storeExtensions;
  qn_ShopData* shop = qn_ShopData::Instance();
  if (useStoreMetadata && shop) {
    for (const purchasing::Product* product : controller->all()) {
      for (ShopVirtualCoins& pack : shop->CoinsPacks) {
        // Packs and products are matched by ID alone. A pack the store does not list keeps the
        // name and price text of the catalogue.
        if (pack.ID != product->definition.id) continue;
        pack.Name = product->metadata.localizedTitle;
        pack.SetPriceString(product->metadata.localizedPriceString);
        break;
      }
    }
  }
  Log("In-app purchases: the store is ready");
}

// Goes to the error log directly, so it is written even with LogRequests off. The pointers stay
// untouched, and purchases remain refused.
void qn_StoreIAP::OnInitializeFailed(purchasing::StartFailure error) {
  engine::Debug::LogError("In-app purchases: the store did not start: " +
                          std::string(purchasing::ReasonName(error)));
}

purchasing::ProcessingResult qn_StoreIAP::ProcessPurchase(const purchasing::PurchaseEvent& args) {
  // Must be set before the event is fired: the shop handler asks for the pending transaction ID
  // and may confirm the purchase while it handles the event.
  pendingProduct = args.purchasedProduct;
  if (qn_ShopData* shop = qn_ShopData::Instance()) {
    shop->FireOnPurchaseComplete(pendingProduct->definition.id, pendingProduct->receipt);
  }
  // Reads the product from args because a handler that confirmed the purchase has already set
  // pendingProduct to null.
  Log("ProcessPurchase: Product: '" + args.purchasedProduct->definition.id + "'");
  // Pending leaves the closing to ConfirmPendingPurchase, so a purchase whose coins could not be
  // credited stays open with the store.
  return purchasing::ProcessingResult::Pending;
}

void qn_StoreIAP::OnPurchaseFailed(purchasing::Product* product,
                                   purchasing::PurchaseFailure failureReason) {
  // The store may report a failure without a product, and the line then shows an empty ID.
  Log("OnPurchaseFailed: FAIL. Product: '" + (product ? product->definition.storeSpecificId : "") +
      "', PurchaseFailureReason: " + std::string(purchasing::ReasonName(failureReason)));
  // The overlay shown when the purchase started would otherwise block the shop for good.
  ShowLoadingOverlay(false);
  if (qn_ShopData* shop = qn_ShopData::Instance()) shop->FirePurchaseFailed();
}

}  // namespace fpsclient
