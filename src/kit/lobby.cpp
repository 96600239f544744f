#include "kit/lobby.h"

#include <string>

#include "kit/coin_purse.h"
#include "platform/engine/engine.h"
#include "platform/net/network_service.h"

namespace kit {

Lobby* Lobby::Instance() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<Lobby>() : nullptr;
}

void Lobby::Start() {
  if (CoinPurse* purse = CoinPurse::Instance())
    purse->LoadCoins(net::NetworkService::LocalNickName());
  UpdateCoinsText();
}

void Lobby::UpdateCoinsText() {
  CoinPurse* purse = CoinPurse::Instance();
  if (coinsText && purse) coinsText->text = std::to_string(purse->GetCoins());
}

void Lobby::ChangeWindow(int index) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i]) windows[i]->SetActive(static_cast<int>(i) == index);
  }
}

}  // namespace kit
