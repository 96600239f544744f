#include "match/qn_jump_platform.h"

#include "kit/first_person_controller.h"
#include "platform/engine/collider.h"
#include "platform/engine/game_object.h"

void qn_JumpPlatform::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* player = other.gameObject();
  if (player->tag != "Player") return;
  if (auto* controller = player->GetComponent<kit::FirstPersonController>()) {
    controller->PlatformJump(JumpForce);
  }
  if (JumpSound) {
    engine::AudioSource::PlayClipAtPoint(JumpSound, gameObject()->transform.localPosition);
  }
}
