/*
 * Keeps the coin text in step with the purse and switches the windows over the lobby. Start loads
 * the purse under the local nick name and draws the balance; the subscription held between
 * OnEnable and OnDisable redraws it on later changes.
 */
#include "fpsclient/kit/lobby.h"

#include <string>

#include "fpsclient/kit/coin_purse.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/net/network_service.h"

namespace fpsclient::kit {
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

void Lobby::OnEnable() {
  if (CoinPurse* purse = CoinPurse::Instance()) {
    // The listener captures a bare this, so OnDisable has to drop the subscription before the
    // lobby goes away.
    purseChanged_ = purse->onChanged.AddListener([this] { UpdateCoinsText(); });
  }
}

void Lobby::OnDisable() {
  purseChanged_.Reset();
}

void Lobby::UpdateCoinsText() {
  CoinPurse* purse = CoinPurse::Instance();
  if (coinsText && purse) coinsText->text = std::to_string(purse->GetCoins());
}

void Lobby::ShowArmory() {
  // The other window is closed first, so the two are never both active.
  engine::SetActive(shopWindow, false);
  engine::SetActive(armoryWindow, true);
}

void Lobby::ShowShop() {
  engine::SetActive(armoryWindow, false);
  engine::SetActive(shopWindow, true);
}

void Lobby::CloseWindows() {
  engine::SetActive(armoryWindow, false);
  engine::SetActive(shopWindow, false);
}

void Lobby::SignOut() {
  connected = false;
  net::NetworkService::SetLocalNickName("");
  engine::Debug::Log("Disconnected from the networking service");
}

}  // namespace fpsclient::kit
