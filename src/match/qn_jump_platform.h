#pragma once
// qn_JumpPlatform: a jump pad. A player (an object tagged "Player") entering the pad's trigger is
// launched by its first-person controller with JumpForce, and the pad's sound plays once where the
// pad stands. Any other collider is ignored. Main thread only.

#include <memory>

#include "fpsclient/platform/engine/audio_source.h"
#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient {

class qn_JumpPlatform : public engine::Behaviour {
 public:
  explicit qn_JumpPlatform(std::shared_ptr<engine::AudioClip> jumpSound = nullptr)
      : JumpSound(std::move(jumpSound)) {}

  float JumpForce = 0;

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  std::shared_ptr<engine::AudioClip> JumpSound;  // may be missing
};

}  // namespace fpsclient
