#pragma once
// The kit's lobby: the after-sign-in screen. It shows the coin balance of the local player's
// purse, kept up to date while the lobby is shown, opens windows over itself (the armory, the coin
// shop) and signs out of the networking service. Main thread only.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/subscription.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class Lobby : public engine::Behaviour {
 public:
  // The lobby in the loaded scenes; nullptr when there is none.
  static Lobby* Instance();

  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::GameObject> armoryWindow;
  engine::Ref<engine::GameObject> shopWindow;

  // Shows the purse's current balance.
  void UpdateCoinsText();
  // One window at a time over the lobby.
  void ShowArmory();
  void ShowShop();
  void CloseWindows();
  // Leaves the networking service: the local nick name is forgotten (logged headless).
  void SignOut();
  bool connected = true;

 protected:
  // Loads the local player's purse and shows its balance.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Subscription purseChanged_;
};

}  // namespace fpsclient::kit
