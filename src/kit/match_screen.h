#pragma once
// The kit's match screen: when the local player dies it opens the kill-camera panel and tells the
// panel's subscribers who killed the player and with which gun. One per match scene, found through
// Instance. Main thread only.

#include <string>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class MatchScreen : public engine::Behaviour {
 public:
  // The match screen of the loaded scenes; nullptr outside a match.
  static MatchScreen* Instance();

  engine::Ref<engine::GameObject> killCamPanel;  // shown when the local player dies
  // Raised with the killer's name as the kit knows it and the gun ID, once the panel is shown.
  engine::Event<const std::string&, int> onKillCam;

  void OnLocalPlayerKilled(const std::string& killer, int gunID);
};

}  // namespace fpsclient::kit
