#include "match/change_name.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/net/network_view.h"

void ChangeName::Start() {
  auto* view = gameObject()->GetComponent<net::NetworkView>();
  if (!view) {
    engine::Debug::LogWarning("ChangeName: " + name() + " has no network view");
    return;
  }
  gameObject()->name = "ActorNumber " + std::to_string(view->OwnerActorNumber());
}
