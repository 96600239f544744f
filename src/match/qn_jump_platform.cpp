/*
 * Checks the tag before looking for a controller, so other objects cost no component lookup.
 */
#include "fpsclient/match/qn_jump_platform.h"

#include "fpsclient/kit/first_person_controller.h"
#include "fpsclient/platform/engine/collider.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient {

void qn_JumpPlatform::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* player = other.gameObject();
  if (player->tag != "Player") return;
  if (auto* controller = player->GetComponent<kit::FirstPersonController>()) {
    controller->PlatformJump(JumpForce);
  }
  // Depends on the tag alone: a player without a controller still sets off the sound.
  if (JumpSound) {
    engine::AudioSource::PlayClipAtPoint(JumpSound, gameObject()->transform.localPosition);
  }
}

}  // namespace fpsclient
