/*
 * Gathers the fixtures of all the shard's players, then stores them on the backend as accounts,
 * login players and tickets, in that order. The scenario is expanded and parsed for every player
 * before the first call to the server, so a player whose fixtures do not read leaves the server
 * untouched. A refusal stops the seeding, and nothing here undoes the lists stored before it.
 */
#include "swarm_seed.h"

#include <vector>

#include "embedded_backend.h"
#include "scenario_given.h"

namespace fpsclient {

engine::Result<void> SeedSwarm(backend::LocalBackend& server, const std::string& scenarioText,
                               std::uint64_t players, const swarm::Shard& shard) {
  std::vector<backend::RestAccount> accounts;
  std::vector<backend::LoginPlayer> logins;
  std::vector<ScenarioGiven::Ticket> tickets;
  // Steps through the players of this shard alone: for 10 players and shard 1/4 it visits 1, 5 and
  // 9.
  for (std::uint64_t player = shard.index; player < players; player += shard.count) {
    auto scenario = swarm::ScenarioForPlayer(scenarioText, player);
    if (!scenario) {
      return engine::Error{scenario.error().code,
                           "player " + std::to_string(player) + ": " + scenario.error().message};
    }
    auto given = ScenarioGiven::Parse(scenario->fixtures);
    if (!given) {
      return engine::Error{given.error().code,
                           "player " + std::to_string(player) + ": " + given.error().message};
    }
    accounts.insert(accounts.end(), given->accounts.begin(), given->accounts.end());
    for (const ScenarioGiven::Player& p : given->players)
      logins.push_back({p.name, p.nick, p.password, p.coins});
    tickets.insert(tickets.end(), given->tickets.begin(), given->tickets.end());
  }
  // Puts the list's name before the backend's reason, as in "the players' given.tickets: ...".
  auto refused = [](const char* list, const backend::Error& why) -> engine::Result<void> {
    const engine::Error error = EngineError(why);
    return engine::Error{error.code,
                         "the players' given." + std::string(list) + ": " + error.message};
  };
  if (auto added = server.AddAccounts(accounts); !added) return refused("accounts", added.error());
  if (auto added = server.AddPlayers(logins); !added) return refused("players", added.error());
  // Tickets are few and cheap: one by one, after the players whose nick names they carry.
  for (const ScenarioGiven::Ticket& t : tickets) {
    auto id = server.OpenTicket(t.nick, t.title, t.content);
    if (!id) return refused("tickets", id.error());
    // An empty reply means the ticket is opened and left unanswered.
    if (t.reply.empty()) continue;
    if (auto replied = server.ReplyToTicket(*id, t.reply); !replied) {
      return refused("tickets", replied.error());
    }
  }
  return {};
}

}  // namespace fpsclient
