#include "store/qn_store_iap_shop_handler.h"

#include "catalogue/qn_shop_data.h"
#include "kit/coin_purse.h"
#include "kit/lobby.h"
#include "kit/shop_screen.h"
#include "platform/engine/log.h"
#include "platform/net/network_service.h"
#include "store/qn_store_iap.h"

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
  if (qn_StoreIAP* manager = qn_StoreIAP::Instance()) manager->ConfirmPendingPurchase();
  if (kit::CoinPurse* purse = kit::CoinPurse::Instance()) {
    purse->AddCoins(net::NetworkService::LocalNickName(), amount);
  }
  if (kit::Lobby* lobby = kit::Lobby::Instance()) lobby->UpdateCoinsText();
  kit::ShopScreen* screen = kit::ShopScreen::Instance();
  if (screen && screen->notification) {
    screen->notification->Show("<b><size=20>PURCHASE COMPLETE</size></b>\n" +
                               std::to_string(amount) + " COINS HAS BEEN ADDED TO YOUR ACCOUNT.");
    if (screen->notification) screen->notification->Hide(3);
  }
  if (screen && screen->loadingOverlay) screen->loadingOverlay->SetActive(false);
  engine::Debug::Log("Purchase has been processed for $" + std::to_string(amount));
}
