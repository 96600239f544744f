/*
 * Counts a platform jump, remembers its force and logs both the object's name and the force;
 * nothing is moved.
 */
#include "fpsclient/kit/first_person_controller.h"

#include <cstdio>

#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient::kit {

void FirstPersonController::PlatformJump(float force) {
  ++platformJumps;
  lastPlatformForce = force;
  char text[64];
  std::snprintf(text, sizeof text, " jumps from a platform with force %g", force);
  engine::Debug::Log(name() + text);
}

}  // namespace fpsclient::kit
