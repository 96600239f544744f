#pragma once
// The health of a match actor's object: a real player's and a bot's are separate components, as
// the kit keeps players and bots apart.

#include "fpsclient/platform/engine/component.h"

namespace fpsclient::kit {

class PlayerHealth : public engine::Component {
 public:
  float health = 100;
};

class BotHealth : public engine::Component {
 public:
  float health = 100;
};

}  // namespace fpsclient::kit
