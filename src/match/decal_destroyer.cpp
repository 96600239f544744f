#include "match/decal_destroyer.h"

#include "kit/object_pool.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

void DecalDestroyer::OnEnable() {
  Invoke("Disable", lifeTime, [this] { Disable(); });
}

void DecalDestroyer::Disable() {
  if (!Pooled) {
    engine::Engine::Current()->Destroy(gameObject());
    return;
  }
  if (kit::ObjectPool* pool = kit::ObjectPool::Instance()) {
    gameObject()->SetParent(pool->parkingObject());
  } else {
    engine::Debug::LogWarning("DecalDestroyer: no object pool to park " + name() + " in");
  }
  gameObject()->SetActive(false);
}
