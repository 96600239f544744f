/*
 * Renames an object once, at its start, using the owner's actor number from its network view.
 */
#include "fpsclient/match/change_name.h"

#include <string>

#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/net/network_view.h"

namespace fpsclient {

void ChangeName::Start() {
  // Only this object itself is searched, so the view must sit beside this component.
  auto* view = gameObject()->GetComponent<net::NetworkView>();
  if (!view) {
    engine::Debug::LogWarning("ChangeName: " + name() + " has no network view");
    return;
  }
  gameObject()->name = "ActorNumber " + std::to_string(view->OwnerActorNumber());
}

}  // namespace fpsclient
