/*
 * Start raises both flags and Update tests them in turn; only Start sets `spinning`, so clearing
 * `rotate` stops the turning at the next frame.
 */
#include "fpsclient/menu/rotate_icon.h"

#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient {

void RotateIcon::Start() {
  rotate = true;
  spinning = true;
}

void RotateIcon::Update() {
  if (!spinning) return;
  if (!rotate) {
    spinning = false;
    return;
  }
  engine::Transform& transform = gameObject()->transform;
  eulerRotation = transform.eulerAngles();
  transform.Rotate(eulerRotation.x, eulerRotation.y, eulerRotation.z + 0.01f);
}

}  // namespace fpsclient
