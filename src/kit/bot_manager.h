#pragma once
// The kit's bot manager: spawns the match's computer-controlled players under its object, names
// them from the game's list of names and registers them with the match manager. Main thread only.

#include <string>
#include <vector>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient::kit {

class BotManager : public engine::Behaviour {
 public:
  // The names bots are given, set when the scene is laid out.
  std::vector<std::string> names;

  // A bot named with the first entry of `names` that no actor of the match has yet (when every
  // entry is taken or the list is empty: "Bot 1", "Bot 2", ...).
  engine::GameObject* SpawnBot();
  // A bot of the given name.
  engine::GameObject* SpawnBot(const std::string& botName);

 private:
  std::string NextName() const;
};

}  // namespace fpsclient::kit
