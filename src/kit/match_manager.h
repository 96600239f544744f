#pragma once
// The kit's match manager: the actors of the match (real players and bots) by name, with their
// scene objects. One per match scene, found through Instance. Main thread only.

#include <string>
#include <vector>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient::kit {

class MatchActor {
 public:
  MatchActor(std::string actorName, bool realPlayer, engine::GameObject* object);

  std::string name;
  bool isRealPlayer;
  // The actor's scene object; nullptr once it has been destroyed.
  engine::GameObject* actor() const { return object_.get(); }

 private:
  engine::Ref<engine::GameObject> object_;
};

class MatchManager : public engine::Behaviour {
 public:
  // The match manager of the loaded scenes; nullptr outside a match.
  static MatchManager* Instance();

  // Adds an actor; a name already taken replaces that actor.
  void AddActor(const std::string& actorName, bool isRealPlayer, engine::GameObject* object);
  // The actor of that name (names match exactly); nullptr when there is none.
  const MatchActor* GetActorByName(const std::string& actorName) const;
  const std::vector<MatchActor>& actors() const { return actors_; }

 private:
  std::vector<MatchActor> actors_;
};

}  // namespace fpsclient::kit
