/*
 * Delivers one trigger contact: checks both sides, lists the volume's behaviours, then calls them
 * in component order.
 */
#include "fpsclient/platform/engine/collider.h"

#include <vector>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient::engine {

bool EnterTrigger(GameObject& volume, Collider& other) {
  auto* trigger = volume.GetComponent<Collider>();
  if (!trigger || !trigger->isTrigger || !volume.activeInHierarchy()) return false;
  if (!other.gameObject() || !other.gameObject()->activeInHierarchy()) return false;
  // A behaviour may add components or destroy objects while it handles the contact.
  std::vector<Ref<Behaviour>> receivers;
  for (auto& c : volume.components()) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
  }
  for (auto& r : receivers) {
    // Tested at each turn, since an earlier receiver may have destroyed or disabled this one.
    if (r && r->isActiveAndEnabled()) r->OnTriggerEnter(other);
  }
  // Also true when no behaviour received the contact.
  return true;
}

}  // namespace fpsclient::engine
