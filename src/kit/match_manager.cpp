/*
 * Keeps the match's actors in a plain vector searched by name. AddActor keeps names unique, so
 * GetActorByName can stop at its first match.
 */
#include "fpsclient/kit/match_manager.h"

#include <algorithm>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::kit {

MatchActor::MatchActor(std::string actorName, bool realPlayer, engine::GameObject* object)
    : name(std::move(actorName)), isRealPlayer(realPlayer), object_(object) {}

MatchManager* MatchManager::Instance() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<MatchManager>(true) : nullptr;
}

void MatchManager::AddActor(const std::string& actorName, bool isRealPlayer,
                            engine::GameObject* object) {
  // Erasing before appending moves a replaced actor to the end of the list. Either step can shift
  // or reallocate the elements, so pointers from GetActorByName do not outlive a call to AddActor.
  std::erase_if(actors_, [&](const MatchActor& a) { return a.name == actorName; });
  actors_.emplace_back(actorName, isRealPlayer, object);
}

const MatchActor* MatchManager::GetActorByName(const std::string& actorName) const {
  auto it = std::find_if(actors_.begin(), actors_.end(),
                         [&](const MatchActor& a) { return a.name == actorName; });
  return it == actors_.end() ? nullptr : &*it;
}

}  // namespace fpsclient::kit
