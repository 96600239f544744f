#pragma once
// qn_AnimatorReloadEvent: attached to the reload states of a player's animation state machine, it
// announces to OnTPReload when a third-person reload starts (true) and ends (false) on animation
// layer 1; on any other layer it does nothing. Its subscribers live for the whole run: the kit's
// player animation subscribes when enabled and unsubscribes when disabled. Main thread only.

#include "fpsclient/platform/engine/animator.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class qn_AnimatorReloadEvent : public engine::StateMachineBehaviour {
 public:
  // Each game's own.
  static inline engine::PerGame<
      engine::Event<bool, engine::Animator&, const engine::AnimatorStateInfo&>>
      OnTPReload;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                    int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                   int layerIndex) override;

 private:
  static constexpr int kThirdPersonLayer = 1;
};

}  // namespace fpsclient
