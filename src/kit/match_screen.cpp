#include "kit/match_screen.h"

#include "platform/engine/engine.h"

namespace kit {

MatchScreen* MatchScreen::Instance() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<MatchScreen>() : nullptr;
}

void MatchScreen::OnLocalPlayerKilled(const std::string& killer, int gunID) {
  if (killCamPanel) killCamPanel->SetActive(true);
  onKillCam.Invoke(killer, gunID);
}

}  // namespace kit
