#include "kit/login_screen.h"

#include "platform/engine/engine.h"

namespace kit {

LoginScreen* LoginScreen::Find() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<LoginScreen>(/*includeInactive=*/true) : nullptr;
}

}  // namespace kit
