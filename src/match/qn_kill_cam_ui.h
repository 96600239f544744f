#pragma once
// qn_KillCamUI: the kill-camera panel that shows, after the local player's death, who killed the
// player, with which weapon and how much health the killer has left. The kit's match screen calls
// Show when the panel opens. Main thread only.

#include <string>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class qn_KillCamUI : public engine::Behaviour {
 public:
  // The panel's widgets, set when the scene is laid out.
  struct Widgets {
    engine::Ref<engine::Text> KillerNameText;
    engine::Ref<engine::Text> KillerHealthText;
    engine::Ref<engine::Text> GunNameText;
    engine::Ref<engine::Image> GunImage;
  };

  qn_KillCamUI() = default;
  explicit qn_KillCamUI(Widgets widgets);

  engine::Ref<engine::Text> KillCamSpectatingText;

  // killer: the name as the kit knows it (a dead bot's carries "(die)"); gunID: the weapon's number
  // in the kit's weapon list. A gun the list does not have shows no name and no picture.
  void Show(const std::string& killer, int gunID);

 private:
  engine::Ref<engine::Text> KillerNameText;
  engine::Ref<engine::Text> KillerHealthText;
  engine::Ref<engine::Text> GunNameText;
  engine::Ref<engine::Image> GunImage;
};

}  // namespace fpsclient
