#include "kit/lobby.h"

#include <string>

#include "kit/coin_purse.h"
#include "platform/engine/engine.h"
#include "platform/net/network_service.h"

namespace kit {
namespace {

void Show(engine::GameObject* window, bool shown) {
  if (window) window->SetActive(shown);
}

}  // namespace

Lobby* Lobby::Instance() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<Lobby>(/*includeInactive=*/true) : nullptr;
}

void Lobby::Start() {
  if (CoinPurse* purse = CoinPurse::Instance()) {
    purse->LoadCoins(net::NetworkService::LocalNickName());
  }
  UpdateCoinsText();
}

void Lobby::UpdateCoinsText() {
  CoinPurse* purse = CoinPurse::Instance();
  if (coinsText && purse) coinsText->text = std::to_string(purse->GetCoins());
}

void Lobby::ShowArmory() {
  Show(shopWindow, false);
  Show(armoryWindow, true);
}

void Lobby::ShowShop() {
  Show(armoryWindow, false);
  Show(shopWindow, true);
}

void Lobby::CloseWindows() {
  Show(armoryWindow, false);
  Show(shopWindow, false);
}

void Lobby::SignOut() {
  connected = false;
  net::NetworkService::SetLocalNickName("");
  engine::Debug::Log("Disconnected from the networking service");
}

}  // namespace kit
