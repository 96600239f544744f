#pragma once
// The health of a match actor's object: a real player's and a bot's are separate components, as
// the kit keeps players and bots apart.

#include "platform/engine/component.h"

namespace kit {

class PlayerHealth : public engine::Component {
 public:
  float health = 100;
};

class BotHealth : public engine::Component {
 public:
  float health = 100;
};

}  // namespace kit
