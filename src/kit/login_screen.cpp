/*
 * Looks the controller up afresh on each call and gives nullptr when no engine is running.
 */
#include "fpsclient/kit/login_screen.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::kit {

LoginScreen* LoginScreen::Find() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<LoginScreen>(/*includeInactive=*/true) : nullptr;
}

}  // namespace fpsclient::kit
