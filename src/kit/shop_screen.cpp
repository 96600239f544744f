/*
 * Ties the shop's rows and its buy action to the catalogue. Enabling the screen prepares the
 * purchase calls and subscribes to the catalogue's events, each frame copies the packs' texts into
 * the rows, and a pick turns an index into a product ID.
 */
#include "fpsclient/kit/shop_screen.h"

#include "fpsclient/catalogue/qn_shop_data.h"
#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::kit {

ShopScreen* ShopScreen::Instance() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<ShopScreen>() : nullptr;
}

void ShopScreen::OnEnable() {
  if (!handler_ && makePurchaseHandler) handler_ = makePurchaseHandler();
  if (initializePurchases) initializePurchases();
  qn_ShopData* shop = qn_ShopData::Instance();
  if (!shop) return;
  if (handler_) completeSubscription_ = shop->onPurchaseComplete.AddListener(handler_);
  engine::Ref<ShopScreen> self = this;
  // The callback keeps a Ref to the screen and tests it before use, so a screen that is gone is
  // skipped.
  failedSubscription_ = shop->onPurchaseFailed.AddListener([self] {
    if (self && self->loadingOverlay) self->loadingOverlay->SetActive(false);
  });
}

void ShopScreen::OnDisable() {
  completeSubscription_.Reset();
  failedSubscription_.Reset();
}

void ShopScreen::Update() {
  qn_ShopData* shop = qn_ShopData::Instance();
  if (!shop) return;
  // Stops at the shorter list: with 3 rows and 5 packs only packs 0 to 2 are written.
  for (std::size_t i = 0; i < packRows.size() && i < shop->CoinsPacks.size(); ++i) {
    const ShopVirtualCoins& pack = shop->CoinsPacks[i];
    if (packRows[i].name) packRows[i].name->text = pack.Name;
    if (packRows[i].price) packRows[i].price->text = pack.PriceString();
    if (packRows[i].amount) packRows[i].amount->text = std::to_string(pack.Amount);
  }
}

void ShopScreen::BuyCoinPack(int index) {
  qn_ShopData* shop = qn_ShopData::Instance();
  if (!shop || index < 0 || index >= static_cast<int>(shop->CoinsPacks.size())) return;
  if (shop->ShopPayment != ShopPaymentTypes::StoreIAP || !buyProduct) return;
  buyProduct(shop->CoinsPacks[index].ID);
}

}  // namespace fpsclient::kit
