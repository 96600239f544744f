/*
 * Finds the match screen and handles the local player's death.
 */
#include "fpsclient/kit/match_screen.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::kit {

MatchScreen* MatchScreen::Instance() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<MatchScreen>() : nullptr;
}

void MatchScreen::OnLocalPlayerKilled(const std::string& killer, int gunID) {
  // The panel is activated before the event, so subscribers find it already active.
  if (killCamPanel) killCamPanel->SetActive(true);
  onKillCam.Invoke(killer, gunID);
}

}  // namespace fpsclient::kit
