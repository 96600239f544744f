#pragma once
// The kit's ban check on the login screen. At start it asks the ban-list script whether this
// client's address is banned, showing "Checking client status with server..." in the loading
// window: a banned client gets the ban screen, any other answer hands back to the login screen
// (ClientCleared). At sign-in it tells whether an account name is banned, showing the ban screen
// when it is. A check that cannot reach the server is logged and does not stop the player. Main
// thread only; the requests are tasks of this object.

#include <string>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/task.h"

namespace fpsclient::kit {

class BanCheck : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> BanScreen;  // hidden until a ban is found

  // Starts the check of the client's address (as the login server reported it).
  void CheckClient(std::string clientIP);
  // Sets *banned to whether the account is banned; shows the ban screen when it is.
  engine::Task IsAccountBanned(std::string loginName, bool* banned);

 private:
  engine::Task CheckClientTask(std::string clientIP);
  void ShowBanScreen();
};

}  // namespace fpsclient::kit
