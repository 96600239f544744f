/*
 * Finds the pool and reuses the inactive children of its object.
 */
#include "fpsclient/kit/object_pool.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::kit {

ObjectPool* ObjectPool::Instance() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<ObjectPool>() : nullptr;
}

engine::GameObject* ObjectPool::Take(const std::string& objectName, engine::GameObject* parent) {
  for (auto& child : parkingObject()->children()) {
    engine::GameObject* parked = child.get();
    // An active child is in use or not yet spent, so it is passed over even when its name matches.
    if (parked->activeSelf() || parked->name != objectName) continue;
    if (!parked->SetParent(parent)) return nullptr;
    parked->SetActive(true);
    // Returning at once matters: SetParent has just changed the child list this loop walks.
    return parked;
  }
  return nullptr;
}

}  // namespace fpsclient::kit
