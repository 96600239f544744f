#pragma once
// The kit's shop screen for coin packs. It knows the game's in-app purchase manager only through
// the calls bound when the screen is laid out. Whenever it is enabled it makes the coin-pack
// handler (once, kept for later), starts the manager and subscribes the handler to the catalogue's
// purchase-complete event and a handler of its own to the purchase-failed event; disabling it
// takes both off. Picking pack i passes that pack's product ID to the manager when the catalogue
// is paid through the phone's store.

#include <functional>
#include <string>
#include <vector>

#include "fpsclient/kit/notification_widget.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/subscription.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class ShopScreen : public engine::Behaviour {
 public:
  using PurchaseHandler = std::function<void(std::string productID, std::string receipt)>;

  // The shop screen of the loaded scenes; nullptr when none is active.
  static ShopScreen* Instance();

  std::function<void()> initializePurchases;
  std::function<void(const std::string& productID)> buyProduct;
  std::function<PurchaseHandler()> makePurchaseHandler;

  engine::Ref<NotificationWidget> notification;
  engine::Ref<engine::GameObject> loadingOverlay;
  // One row per pack of the catalogue, in its order: the title and the price text shown.
  struct PackRow {
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::Text> amount;
  };
  std::vector<PackRow> packRows;

  void BuyCoinPack(int index);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // The store's titles and prices arrive after the screen is shown.
  void Update() override;

 private:
  PurchaseHandler handler_;
  engine::Subscription completeSubscription_;
  engine::Subscription failedSubscription_;
};

}  // namespace fpsclient::kit
