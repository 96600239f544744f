#pragma once
// The fixtures of every player of a swarm on the run's local backend, before the first starts:
// each player's scenario "given" (its accounts, players and tickets, {player} marks replaced).
// The backend hashes every password it stores with many rounds of PBKDF2, a few hundredths of a
// second each, so the accounts and the players go to it as two lists, hashed on every core and
// written in one transaction each.

#include <cstdint>
#include <string>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/swarm/swarm.h"

namespace fpsclient {

namespace backend {
class LocalBackend;
}

// Seeds the players of the shard (of `players` in all). Why not, naming the player whose given
// does not read, or the list the backend refused (all of its entries left out).
engine::Result<void> SeedSwarm(backend::LocalBackend& server, const std::string& scenarioText,
                               std::uint64_t players, const swarm::Shard& shard);

}  // namespace fpsclient
