#pragma once
// DecalDestroyer: removes a spent decal `lifeTime` seconds after each enable, through the timer
// "Disable". A pooled decal goes back to the kit's object pool (parked under it, inactive) to be
// handed out again; any other is destroyed. Main thread only.

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient {

class DecalDestroyer : public engine::Behaviour {
 public:
  bool Pooled = true;
  float lifeTime = 5;

  void Disable();

 protected:
  void OnEnable() override;
};

}  // namespace fpsclient
