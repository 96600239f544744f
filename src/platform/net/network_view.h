#pragma once
// NetworkView: marks an object as shared over the networking service, owned by one actor of the
// room. Headless there is no room: the scene or the match sets the owner.

#include "fpsclient/platform/engine/component.h"

namespace fpsclient::net {

class NetworkView : public engine::Component {
 public:
  explicit NetworkView(int ownerActorNumber = 0);

  // The actor number of the player that owns the object in the room.
  int OwnerActorNumber() const { return ownerActorNumber_; }

 private:
  int ownerActorNumber_;
};

}  // namespace fpsclient::net
