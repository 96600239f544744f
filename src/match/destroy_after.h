#pragma once
// DestroyAfter: destroys its object `destroyAfter` seconds after it starts; 0 or less keeps it.

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient {

class DestroyAfter : public engine::Behaviour {
 public:
  float destroyAfter = 15;

  // Deactivates the object.
  void Desactive();

 protected:
  void Start() override;
};

}  // namespace fpsclient
