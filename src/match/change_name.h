#pragma once
// ChangeName: names a networked object after its owner ("ActorNumber 3") when it starts, so the
// objects of each player can be told apart. An object without a network view keeps its name.

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient {

class ChangeName : public engine::Behaviour {
 protected:
  void Start() override;
};

}  // namespace fpsclient
