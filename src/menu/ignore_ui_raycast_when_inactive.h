#pragma once
// IgnoreUiRaycastWhenInactive: a UI element whose object is inactive in the hierarchy takes no
// pointer hits.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/screen.h"

namespace fpsclient {

class IgnoreUiRaycastWhenInactive : public engine::Behaviour, public engine::ICanvasRaycastFilter {
 public:
  bool IsRaycastLocationValid(engine::Vector2 screenPoint,
                              const engine::Camera* eventCamera) override;
};

}  // namespace fpsclient
