#include "platform/net/network_view.h"

namespace net {

NetworkView::NetworkView(int ownerActorNumber) : ownerActorNumber_(ownerActorNumber) {}

}  // namespace net
