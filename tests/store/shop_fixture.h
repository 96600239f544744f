/*
 * Writes three JSON assets, starts an engine on them and builds the lobby and shop objects that a
 * purchase test needs. The constructor does the first two with the default assets, and a test then
 * calls OpenLobby, after UseAssets if it wants other ones. The shop reaches the purchase manager
 * only through the callbacks bound in OpenLobby. Results are read back from outside: the saved
 * coins, the overlay, the notice and the log.
 */
#pragma once
// A lobby with the kit's coin text and a coin shop laid out in code, bound to the game's in-app
// purchase manager and its coin-pack handler, over the headless store. The assets of the shop, the
// manager and the store can be replaced; the data folder stays across restarts.

#include <fstream>
#include <memory>
#include <string>

#include "fpsclient/catalogue/qn_shop_data.h"
#include "fpsclient/kit/coin_purse.h"
#include "fpsclient/kit/lobby.h"
#include "fpsclient/kit/shop_screen.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/platform/purchasing/store.h"
#include "fpsclient/store/qn_store_iap.h"
#include "fpsclient/store/qn_store_iap_shop_handler.h"
#include "support/engine_fixture.h"

namespace fpsclient::shop_test {

// Serves both as the local nickname and as the key of the coin balance, so Coins() reads the purse
// of the player who buys.
inline constexpr const char* kPlayer = "Asha";

// The IDs tie these packs to the store's products below; a pack whose ID has no match there has no
// product to buy.
inline constexpr const char* kShopData = R"({"ShopPayment": "StoreIAP", "CoinsPacks": [
  {"Name": "Handful", "ID": "coins_500", "Amount": 500, "Price": 0.99},
  {"Name": "Pouch", "ID": "coins_1200", "Amount": 1200, "Price": 1.99},
  {"Name": "Vault", "ID": "coins_8000", "Amount": 8000, "Price": 9.99}]})";
inline constexpr const char* kStoreIAP = R"({"useStoreMetadata": true, "LogRequests": true})";
// Here coins_8000 is listed but not available, which gives tests a pack that the shop offers and
// the store does not.
inline constexpr const char* kStoreProducts = R"({"products": [
  {"id": "coins_500", "storeSpecificId": "store.coins_500", "localizedTitle": "500 Coins",
   "localizedPriceString": "$0.99"},
  {"id": "coins_1200", "storeSpecificId": "store.coins_1200", "localizedTitle": "1200 Coins",
   "localizedPriceString": "$1.99"},
  {"id": "coins_8000", "storeSpecificId": "store.coins_8000", "available": false,
   "localizedTitle": "8000 Coins", "localizedPriceString": "$9.99"}]})";

class ShopTest : public testing_support::EngineTest {
 protected:
  // The base constructor has already started an engine without these assets, so this starts a
  // second one in its place.
  ShopTest() { UseAssets(); }

  // A new run on the same data folder with these assets.
  void UseAssets(const std::string& shopData = kShopData, const std::string& storeIAP = kStoreIAP,
                 const std::string& storeProducts = kStoreProducts) {
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // Restart reads the folder.
    std::ofstream(resources_.path() + "/ShopData.json", std::ios::trunc) << shopData;
    std::ofstream(resources_.path() + "/StoreIAP.json", std::ios::trunc) << storeIAP;
    std::ofstream(resources_.path() + "/StoreProducts.json", std::ios::trunc) << storeProducts;
    engine::EngineOptions options;
    options.resourcesPath = resources_.path();
    // This replaces the engine and the log sink, so CountLogged starts from zero and OpenLobby
    // must be called again before the lobby or shop pointers are used.
    Restart(options);
    net::NetworkService::SetLocalNickName(kPlayer);
  }

  // Lays out the lobby and the shop; the shop is shown (and so starts the store) when asked.
  void OpenLobby(bool showShop = true) {
    engine::GameObject* root = engine().CreateObject("lobby");
    lobby = root->AddComponent<kit::Lobby>();
    lobby->coinsText = root->AddChild("coinsText")->AddComponent<engine::Text>();
    shopWindow = root->AddChild("shopWindow");
    // Hidden before the shop screen is added, so that every callback and widget is bound by the
    // time the window is first shown.
    shopWindow->SetActive(false);
    shop = shopWindow->AddComponent<kit::ShopScreen>();
    // The manager is looked up at each call instead of being captured, so without one the callback
    // does nothing.
    shop->initializePurchases = [] {
      if (qn_StoreIAP* m = qn_StoreIAP::Instance()) m->InitializeIfNeeded();
    };
    shop->buyProduct = [](const std::string& id) {
      if (qn_StoreIAP* m = qn_StoreIAP::Instance()) m->BuyProductID(id);
    };
    shop->makePurchaseHandler = [] {
      // The returned callback shares ownership of the handler, which therefore lives as long as
      // any copy of the callback.
      auto handler = std::make_shared<qn_StoreIAPShopHandler>();
      return [handler](std::string id, std::string receipt) {
        handler->OnPurchaseResult(id, receipt);
      };
    };
    shop->loadingOverlay = shopWindow->AddChild("loadingOverlay");
    shop->loadingOverlay->SetActive(false);
    engine::GameObject* notice = shopWindow->AddChild("notification");
    shop->notification = notice->AddComponent<kit::NotificationWidget>();
    shop->notification->panel = notice->AddChild("notificationPanel");
    shop->notification->panel->SetActive(false);
    shop->notification->text =
        shop->notification->panel->AddChild("notificationText")->AddComponent<engine::Text>();
    if (showShop) shopWindow->SetActive(true);
    engine::RunFrames(engine(), 2);
  }

  purchasing::Store& store() { return *purchasing::Store::Current(); }
  // A purse that was never written reads as 0, the same as an empty one.
  int Coins() { return engine().settings().GetInt(kit::CoinPurse::KeyFor(kPlayer), 0); }
  bool OverlayShown() const { return shop->loadingOverlay->activeSelf(); }
  bool NoticeShown() const { return shop->notification->panel->activeSelf(); }
  // Counts log entries, not occurrences: an entry that holds the text twice adds 1.
  int CountLogged(const std::string& text) const {
    int n = 0;
    for (const auto& e : logs_->entries)
      n += e.text.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  testing_support::TempFolder resources_;
  kit::Lobby* lobby = nullptr;
  kit::ShopScreen* shop = nullptr;
  engine::GameObject* shopWindow = nullptr;
};

}  // namespace fpsclient::shop_test
