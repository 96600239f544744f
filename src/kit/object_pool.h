#pragma once
// The kit's object pool: spent objects are parked, inactive, under the pool's object, and handed
// out again from there. One per match scene, found through Instance. Main thread only.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient::kit {

class ObjectPool : public engine::Behaviour {
 public:
  // The object pool of the loaded scenes; nullptr when there is none.
  static ObjectPool* Instance();

  // The object under which pooled objects are parked.
  engine::GameObject* parkingObject() const { return gameObject(); }

  // Hands out the first parked object of that name: moved under the parent and activated.
  // nullptr when none is parked.
  engine::GameObject* Take(const std::string& objectName, engine::GameObject* parent);
};

}  // namespace fpsclient::kit
