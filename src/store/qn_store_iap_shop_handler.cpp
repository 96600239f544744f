#include "fpsclient/store/qn_store_iap_shop_handler.h"

#include "fpsclient/catalogue/qn_shop_data.h"
#include "fpsclient/kit/coin_purse.h"
#include "fpsclient/kit/lobby.h"
#include "fpsclient/kit/shop_screen.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/store/qn_store_iap.h"

namespace fpsclient {

namespace {

void HideLoadingOverlay() {
  kit::ShopScreen* screen = kit::ShopScreen::Instance();
  if (screen && screen->loadingOverlay) screen->loadingOverlay->SetActive(false);
}

}  // namespace

// The coins are stored, with the store's transaction ID beside them in one save, before the
// purchase is confirmed: a kill between the two leaves a purchase the store reports again at the
// next start, which is then only confirmed. Confirming first would lose the coins to such a kill.
void qn_StoreIAPShopHandler::OnPurchaseResult(const std::string& productID,
                                              const std::string& /*receip*/) {
  qn_ShopData* shop = qn_ShopData::Instance();
  const ShopVirtualCoins* pack = nullptr;
  if (shop) {
    for (const ShopVirtualCoins& p : shop->CoinsPacks) {
      if (p.ID == productID) {
        pack = &p;
        break;
      }
    }
  }
  if (!pack) {
    engine::Debug::LogError("Can't find product purchase '" + productID + "'");
    return;
  }
  const int amount = pack->Amount;
  qn_StoreIAP* manager = qn_StoreIAP::Instance();
  const std::string transaction = manager ? manager->PendingTransactionID() : std::string();
  kit::CoinPurse* purse = kit::CoinPurse::Instance();
  if (purse && purse->Credited(transaction)) {
    engine::Debug::Log("Purchase '" + productID + "' (transaction " + transaction +
                       ") was credited before; it is only confirmed");
    manager->ConfirmPendingPurchase();
    return;
  }
  engine::Result<void> credited =
      purse ? purse->AddCoins(net::NetworkService::LocalNickName(), amount, transaction)
            : engine::Error{engine::ErrorCode::Missing, "there is no coin purse"};
  if (!credited) {
    // Unconfirmed, the purchase stays with the store, which reports it again at the next start.
    engine::Debug::LogError(
        "Purchase '" + productID + "' (transaction " + transaction +
        ") was not credited and stays unconfirmed: " + credited.error().message);
    HideLoadingOverlay();
    return;
  }
  if (manager) manager->ConfirmPendingPurchase();
  if (kit::Lobby* lobby = kit::Lobby::Instance()) lobby->UpdateCoinsText();
  kit::ShopScreen* screen = kit::ShopScreen::Instance();
  if (screen && screen->notification) {
    screen->notification->Show("<b><size=20>PURCHASE COMPLETE</size></b>\n" +
                               std::to_string(amount) + " COINS HAS BEEN ADDED TO YOUR ACCOUNT.");
    if (screen->notification) screen->notification->Hide(3);
  }
  HideLoadingOverlay();
  engine::Debug::Log("Purchase has been processed for $" + std::to_string(amount));
}

}  // namespace fpsclient
