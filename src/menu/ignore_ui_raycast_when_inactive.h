#pragma once
// IgnoreUiRaycastWhenInactive: a UI element whose object is inactive in the hierarchy takes no
// pointer hits.

#include "platform/engine/behaviour.h"
#include "platform/engine/screen.h"

class IgnoreUiRaycastWhenInactive : public engine::Behaviour, public engine::ICanvasRaycastFilter {
 public:
  bool IsRaycastLocationValid(engine::Vector2 screenPoint,
                              const engine::Camera* eventCamera) override;
};
