/*
 * Turns entering and leaving an animation state into one event, with the animator passed along so
 * that subscribers can tell whose reload it is.
 */
#include "fpsclient/match/qn_animator_reload_event.h"

namespace fpsclient {

void qn_AnimatorReloadEvent::OnStateEnter(engine::Animator& animator,
                                          const engine::AnimatorStateInfo& state, int layerIndex) {
  if (layerIndex == kThirdPersonLayer) OnTPReload->Invoke(true, animator, state);
}

void qn_AnimatorReloadEvent::OnStateExit(engine::Animator& animator,
                                         const engine::AnimatorStateInfo& state, int layerIndex) {
  // The same layer test as on entry, so starts and ends stay paired.
  if (layerIndex == kThirdPersonLayer) OnTPReload->Invoke(false, animator, state);
}

}  // namespace fpsclient
