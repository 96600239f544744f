#pragma once
// InitializePlaymakerAds: starts the ads service when its object is created and gives it the
// data-protection and CCPA consents.

#include "platform/engine/behaviour.h"

class InitializePlaymakerAds : public engine::Behaviour {
 protected:
  void Awake() override;
};
