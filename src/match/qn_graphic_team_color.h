#pragma once
// qn_GraphicTeamColor: tints a widget with a team's colour and, if asked, labels it with the
// team's name, each time its object is enabled (not when `team` changes while it stays enabled).
// Main thread only.

#include "fpsclient/kit/team.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/graphic.h"

namespace fpsclient {

class qn_GraphicTeamColor : public engine::Behaviour {
 public:
  // graphic: the widget to tint; none takes the object's own.
  explicit qn_GraphicTeamColor(engine::Graphic* widget = nullptr) : graphic(widget) {}

  kit::Team team = kit::Team::All;
  bool applyColor = true;
  bool applyTeamName = false;
  bool toUpper = true;

 protected:
  void OnEnable() override;

 private:
  engine::Ref<engine::Graphic> graphic;
};

}  // namespace fpsclient
