/*
 * Tracks the current state of each layer and tells the behaviours attached to a state when it is
 * entered or left. Play goes through Exit first, so the old state's exit calls come before the new
 * state's enter calls, also when a state is replayed. A state without an entry in stateLengths has
 * length 0.
 */
#include "fpsclient/platform/engine/animator.h"

namespace fpsclient::engine {

void Animator::Play(const std::string& state, int layer) {
  Exit(layer);
  currentStates[layer] = state;
  Notify(state, layer, true);
}

void Animator::Exit(int layer) {
  auto it = currentStates.find(layer);
  if (it == currentStates.end()) return;
  // Copied because erase destroys the stored name, which Notify still needs; during the exit calls
  // the layer already has no state.
  const std::string left = it->second;
  currentStates.erase(it);
  Notify(left, layer, false);
}

std::string Animator::CurrentState(int layer) const {
  auto it = currentStates.find(layer);
  return it == currentStates.end() ? std::string() : it->second;
}

float Animator::CurrentStateLength(int layer) const {
  return StateInfo(CurrentState(layer)).length;
}

AnimatorStateInfo Animator::StateInfo(const std::string& state) const {
  auto it = stateLengths.find(state);
  return {state, it == stateLengths.end() ? 0.0f : it->second};
}

void Animator::Notify(const std::string& state, int layer, bool entered) {
  auto it = stateBehaviours.find(state);
  if (it == stateBehaviours.end()) return;
  const AnimatorStateInfo info = StateInfo(state);
  for (auto& behaviour : it->second) {
    if (entered) {
      behaviour->OnStateEnter(*this, info, layer);
    } else {
      behaviour->OnStateExit(*this, info, layer);
    }
  }
}

}  // namespace fpsclient::engine
