#include "menu/ignore_ui_raycast_when_inactive.h"

#include "platform/engine/game_object.h"

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(engine::Vector2 /*screenPoint*/,
                                                         const engine::Camera* /*eventCamera*/) {
  return gameObject()->activeInHierarchy();
}
