#pragma once
// InitializePlaymakerAds: starts the ads service when its object is created and gives it the
// data-protection and CCPA consents.

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient {

class InitializePlaymakerAds : public engine::Behaviour {
 protected:
  void Awake() override;
};

}  // namespace fpsclient
