#pragma once
// The kit's first-person controller of a player object. Headless the player does not fly: a
// platform jump is recorded and logged.

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient::kit {

class FirstPersonController : public engine::Behaviour {
 public:
  // Launches the player from a jump platform with the given force.
  void PlatformJump(float force);

  int platformJumps = 0;        // how many platform jumps it got
  float lastPlatformForce = 0;  // the force of the last one
};

}  // namespace fpsclient::kit
