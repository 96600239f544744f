#pragma once
// A swarm: many players playing one scenario at once in this process, each in its own engine with
// its own data folder and identity, spread over a few threads. Each thread ticks its players'
// frames on the real clock; a player waits on its own engine alone, so a slow one never holds up
// another.

#include <cstdint>
#include <functional>
#include <string>

#include "fpsclient/host/game.h"
#include "fpsclient/platform/engine/result.h"
#include "fpsclient/scenario/scenario.h"
#include "fpsclient/swarm/swarm_report.h"

namespace fpsclient::swarm {

struct Shard {
  std::uint64_t index = 0, count = 1;  // plays players p with p % count == index
};

struct SwarmProgress {
  std::uint64_t started = 0, done = 0, failed = 0, requests = 0, errors = 0;
  double requestsPerSecond = 0;  // over the last second
  double seconds = 0;            // since the swarm began
};

struct SwarmOptions {
  std::string scenarioName;  // for the report
  // The scenario file's text; every "{player}" in it (keys and texts) becomes the player's index,
  // "{player:N}" the index zero-padded to N digits.
  std::string scenarioText;
  std::uint64_t players = 1;  // the whole swarm's
  Shard shard;
  double rampSeconds = 0;  // players start evenly over this
  unsigned threads = 0;    // 0: one per processor
  // 0: each player plays once. Otherwise players play again (a new launch on the same data folder)
  // until this has passed; plays under way then are stopped and counted as such.
  double durationSeconds = 0;
  // Each player's data folder is dataRoot/player-INDEX; the rest of the game's options are taken
  // as they are (the deployment settings, frame time, the first scene) for every player, on the
  // real clock. Each player's exchanges go to the swarm's report, and to game.onExchange too.
  std::string dataRoot;
  GameOptions game;
  // A player's own changes to its game's options (a server of its own, for one), on its thread.
  std::function<void(std::uint64_t player, GameOptions& game)> forPlayer;
  // The player's fixtures (its scenario's "given" on the servers), set up before it starts, on the
  // thread that plays it; an error fails that player.
  std::function<engine::Result<void>(std::uint64_t player, const Scenario& scenario)> fixtures;
  // Servers steps (ScenarioServers) for a player's runner, if the program has them.
  std::function<ScenarioServers*(std::uint64_t player)> servers;
  // About once a second and once at the end, on the thread that called RunSwarm.
  std::function<void(const SwarmProgress&)> onProgress;
};

// The scenario's text for one player ({player} marks replaced); Malformed when it does not read.
engine::Result<Scenario> ScenarioForPlayer(const std::string& text, std::uint64_t player);

// Plays the swarm to its end and reports it; an error only when it could not begin (a scenario
// that does not read, a data root that cannot be made).
engine::Result<SwarmReport> RunSwarm(const SwarmOptions& options);

}  // namespace fpsclient::swarm
