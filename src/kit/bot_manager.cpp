/*
 * Creates bots as children of this object and registers each with the match manager, whose actor
 * list in turn decides which names are still free.
 */
#include "fpsclient/kit/bot_manager.h"

#include "fpsclient/kit/health.h"
#include "fpsclient/kit/match_manager.h"

namespace fpsclient::kit {

namespace {

// Without a match manager no name counts as taken.
bool Taken(const std::string& name) {
  const MatchManager* match = MatchManager::Instance();
  return match && match->GetActorByName(name);
}

}  // namespace

std::string BotManager::NextName() const {
  for (const std::string& name : names) {
    if (!Taken(name)) return name;
  }
  for (int n = 1;; ++n) {
    std::string name = "Bot " + std::to_string(n);
    if (!Taken(name)) return name;
  }
}

engine::GameObject* BotManager::SpawnBot() {
  return SpawnBot(NextName());
}

engine::GameObject* BotManager::SpawnBot(const std::string& botName) {
  engine::GameObject* bot = gameObject()->AddChild(botName);
  bot->tag = "Bot";
  bot->AddComponent<BotHealth>();
  // Registering under botName is what makes the next NextName skip it.
  if (MatchManager* match = MatchManager::Instance()) match->AddActor(botName, false, bot);
  return bot;
}

}  // namespace fpsclient::kit
