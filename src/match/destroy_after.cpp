#include "match/destroy_after.h"

#include "platform/engine/engine.h"

void DestroyAfter::Start() {
  if (destroyAfter > 0) engine::Engine::Current()->Destroy(gameObject(), destroyAfter);
}

void DestroyAfter::Desactive() {
  gameObject()->SetActive(false);
}
