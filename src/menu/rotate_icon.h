#pragma once
// RotateIcon: spins its object from start, once a frame, by the angles it reads plus 0.01 degree
// about z, until `rotate` is found false at the start of a frame; the spin then ends for the
// object's life, even if `rotate` turns true again. The spin is a per-frame step rather than a
// task, so a visible spinner does not keep the engine from ever being idle.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/math.h"

namespace fpsclient {

class RotateIcon : public engine::Behaviour {
 public:
  bool rotate = false;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Vector3 eulerRotation;
  bool spinning = false;
};

}  // namespace fpsclient
