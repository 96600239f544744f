/*
 * Answers the canvas's hit test from the object's active state alone; the point and the camera
 * play no part.
 */
#include "fpsclient/menu/ignore_ui_raycast_when_inactive.h"

#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient {

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(engine::Vector2 /*screenPoint*/,
                                                         const engine::Camera* /*eventCamera*/) {
  return gameObject()->activeInHierarchy();
}

}  // namespace fpsclient
