/*
 * Looks up a layer's current state, then that state's length by name; a missing entry reads as
 * empty text or 0.
 */
#include "platform/engine/widgets.h"

namespace engine {

std::string Animator::CurrentState(int layer) const {
  auto it = currentStates.find(layer);
  return it == currentStates.end() ? std::string() : it->second;
}

float Animator::CurrentStateLength(int layer) const {
  auto it = stateLengths.find(CurrentState(layer));
  return it == stateLengths.end() ? 0.0f : it->second;
}

}  // namespace engine
