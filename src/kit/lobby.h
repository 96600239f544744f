#pragma once
// The kit's lobby screen: the coin balance of the local player's purse, and the windows the lobby
// opens over itself (the armory, the coin shop).

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/widgets.h"

namespace kit {

class Lobby : public engine::Behaviour {
 public:
  // The lobby of the loaded scenes; nullptr when none is active.
  static Lobby* Instance();

  engine::Text* coinsText = nullptr;
  std::vector<engine::GameObject*> windows;  // at most one is shown

  // Shows the purse's current balance.
  void UpdateCoinsText();
  // Shows windows[index] and hides the others; an index outside the list hides them all.
  void ChangeWindow(int index);

 protected:
  // Loads the local player's purse and shows its balance.
  void Start() override;
};

}  // namespace kit
