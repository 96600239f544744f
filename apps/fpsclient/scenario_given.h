#pragma once
// A scenario's fixtures: what the servers and the phone hold before the first step. In the
// scenario file, beside "steps":
//
//   "given": {
//     "accounts": [{"phone": P, "password": W, "balance": RUPEES,      REST accounts; balance,
//                   "fullName": N, "email": E}],                          fullName and email
//                   optional
//     "players":  [{"name": N, "password": W, "nick": K, "coins": C}],  login-server players;
//                                                                        nick and coins optional
//     "tickets":  [{"nick": K, "title": T, "content": C, "reply": R}], open support tickets;
//                                                                        reply optional
//     "settings": {KEY: VALUE}                                           stored settings, as the
//   }                                                                    "setting" step takes them
//
// `fpsclient run --local-backend` starts the local backend seeded with the accounts, players and
// tickets; without it they are taken to be on the servers of the settings already. The stored
// settings are the runner's (Scenario::settings), set before the first step either way.

#include <string>
#include <vector>

#include "backend/local_backend.h"
#include "fpsclient/platform/engine/result.h"
#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

struct ScenarioGiven {
  struct Player {
    std::string name, password, nick;
    int coins = 100;
  };
  struct Ticket {
    std::string nick, title, content, reply;
  };
  std::vector<backend::RestAccount> accounts;
  std::vector<Player> players;
  std::vector<Ticket> tickets;

  // The fixtures from the "given" member of the scenario (Scenario::fixtures, its members but the
  // stored settings), or why they do not read, naming the entry and its key.
  static engine::Result<ScenarioGiven> Parse(const ScenarioJson& fixtures);
  // Puts the accounts, players and tickets into the backend, up to the first it refuses, named.
  engine::Result<void> Seed(backend::LocalBackend& server) const;
};

}  // namespace fpsclient
