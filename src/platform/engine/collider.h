#pragma once
// Colliders, headless: nothing moves, so contacts are delivered by the caller (a test, the
// scenario runner) through EnterTrigger. The colliding object's tag is its GameObject's tag.

#include "fpsclient/platform/engine/component.h"

namespace fpsclient::engine {

class GameObject;

class Collider : public Component {
 public:
  bool isTrigger = false;
};

// `other` enters the trigger volume of `volume`: every enabled behaviour of `volume` gets
// OnTriggerEnter(other). Nothing happens, and false is returned, when `volume` is inactive or
// carries no trigger collider, or `other` is inactive, as no contact could happen then.
bool EnterTrigger(GameObject& volume, Collider& other);

}  // namespace fpsclient::engine
