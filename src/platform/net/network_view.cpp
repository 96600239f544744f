/*
 * The owner is fixed at construction; the class has no setter for it.
 */
#include "fpsclient/platform/net/network_view.h"

namespace fpsclient::net {

NetworkView::NetworkView(int ownerActorNumber) : ownerActorNumber_(ownerActorNumber) {}

}  // namespace fpsclient::net
