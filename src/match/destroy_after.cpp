/*
 * Schedules the object's destruction once, at start, so changing destroyAfter later has no effect.
 */
#include "fpsclient/match/destroy_after.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

void DestroyAfter::Start() {
  if (destroyAfter > 0) engine::Engine::Current()->Destroy(gameObject(), destroyAfter);
}

void DestroyAfter::Desactive() {
  gameObject()->SetActive(false);
}

}  // namespace fpsclient
