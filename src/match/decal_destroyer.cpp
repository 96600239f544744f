/*
 * Times a decal's life and then parks or destroys it.
 */
#include "fpsclient/match/decal_destroyer.h"

#include "fpsclient/kit/object_pool.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient {

void DecalDestroyer::OnEnable() {
  // Set at each enable, so a decal reused from the pool gets its full lifeTime again.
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
  // Runs even without a pool, so the decal still disappears.
  gameObject()->SetActive(false);
}

}  // namespace fpsclient
