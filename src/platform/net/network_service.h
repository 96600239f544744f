#pragma once
// The multiplayer networking service, headless: it holds what the game asks of it outside a match,
// the local player's nick name. The sign-in sets the name from the account record; a program may
// set it too. The name belongs to one run of the engine (a restarted game signs in again).
// Main thread only.

#include <string>

namespace fpsclient::net {

class NetworkService {
 public:
  // The local player's nick name; empty until one is set or without a running engine.
  static std::string LocalNickName();
  static void SetLocalNickName(std::string name);
};

}  // namespace fpsclient::net
