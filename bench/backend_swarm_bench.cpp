// The local backend under a swarm: seeding its players, then many clients at once, each on a
// kept-alive connection of its own, against a database file. This program has its own main and
// prints its own table.
//
//   ./build/release/bench/backend_swarm_bench [PLAYERS]   // 2000 when left out
//
// - seed: PLAYERS REST accounts, one by one and as one list (the passwords' slow hashes are
//   most of it).
// - sign-in: every player's connection opened at once; each signs in, reads its games and signs
//   out, and holds its connection until all are served. The figures are the wall time, the
//   requests a second and the most connections open at once; the sign-in is a slow hash too.
// - wallet: the same connections, each making withdrawals of one rupee in a row: cheap requests
//   that all write, so the one database connection's lock is what they wait for.

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/local_backend.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient {

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kApiKey = "swarm-bench-key";
constexpr int kWithdrawalsEach = 10;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

backend::Options OptionsFor(const std::string& dbPath, std::vector<std::string>* log) {
  backend::Options options;
  options.apiKey = kApiKey;
  options.loginSecretKey = "swarm-bench-secret";
  options.dbPath = dbPath;
  options.log = [log](const std::string& line) { log->push_back(line); };
  return options;
}

std::vector<backend::RestAccount> Accounts(int players, int first) {
  std::vector<backend::RestAccount> accounts;
  for (int i = 0; i < players; ++i) {
    const std::string n = std::to_string(first + i);
    accounts.push_back({"7" + n, "Player " + n, "p" + n + "@example.com", "pw-" + n, 1000});
  }
  return accounts;
}

json Post(httplib::Client& client, const std::string& endpoint, const json& body) {
  auto res = client.Post(("/api/" + endpoint).c_str(), body.dump(), "application/json");
  if (!res || res->status != 200) return json();
  return json::parse(res->body, nullptr, false);
}

struct Round {
  double seconds = 0;
  std::size_t failed = 0;
};

// Every player on a connection of its own, all opened at once, each doing `play` and keeping its
// connection until every player is done.
template <class Play>
Round Swarm(int port, int players, Play play) {
  std::latch done(players);
  std::vector<int> failed(static_cast<std::size_t>(players), 0);
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int p = 0; p < players; ++p) {
    threads.emplace_back([&, p] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_read_timeout(60, 0);
      failed[static_cast<std::size_t>(p)] = play(client, p) ? 0 : 1;
      done.arrive_and_wait();
    });
  }
  for (std::thread& t : threads)
    t.join();
  Round round{Since(start), 0};
  for (int f : failed)
    round.failed += static_cast<std::size_t>(f);
  return round;
}

int Run(int players) {
  engine::TempFolder folder("backend-swarm-bench-");
  std::vector<std::string> log;
  std::printf("%d players, %u cores, database in %s\n\n", players,
              std::thread::hardware_concurrency(), folder.path().c_str());

  // Seeding: a quarter one by one is enough to tell its rate.
  {
    backend::LocalBackend tools(OptionsFor(folder.path() + "/seed.db", &log));
    const int few = std::max(1, players / 4);
    Clock::time_point start = Clock::now();
    for (const backend::RestAccount& account : Accounts(few, 0)) {
      if (!tools.AddAccount(account)) return 1;
    }
    const double oneByOne = Since(start) * players / few;
    start = Clock::now();
    if (auto added = tools.AddAccounts(Accounts(players, few)); !added) {
      std::fprintf(stderr, "%s\n", added.error().message.c_str());
      return 1;
    }
    const double list = Since(start);
    std::printf("seed %d accounts: one by one %.1f s (from %d), as one list %.2f s\n", players,
                oneByOne, few, list);
  }

  backend::LocalBackend server(OptionsFor(folder.path() + "/backend.db", &log));
  if (!server.AddAccounts(Accounts(players, 0))) return 1;
  if (auto started = server.Start(); !started) {
    std::fprintf(stderr, "%s\n", started.error().message.c_str());
    return 1;
  }
  const std::vector<backend::RestAccount> accounts = Accounts(players, 0);

  const Round signIn = Swarm(server.Port(), players, [&](httplib::Client& client, int p) {
    const auto& account = accounts[static_cast<std::size_t>(p)];
    const json login =
        Post(client, "login",
             {{"apiKey", kApiKey}, {"phoneNumber", account.phone}, {"password", account.password}});
    if (!login.is_object() || login.value("status", 0) != 1) return false;
    const int id = login["data"].value("userId", 0);
    const json games = Post(client, "gamesPlayedByUserGameIdM",
                            {{"apiKey", kApiKey}, {"userId", id}, {"gameId", 3}});
    return games.is_object() && games.value("status", 0) == 1;
  });
  const backend::Traffic afterSignIn = server.Served();
  std::printf(
      "sign-in: %d connections at once, %zu failed, %.2f s, %.0f requests a second, "
      "at most %zu open at once\n",
      players, signIn.failed, signIn.seconds, 2.0 * players / signIn.seconds, afterSignIn.mostOpen);

  // Each player signs in once more for the withdrawals (its earlier sign-in went with its
  // connection's thread); the withdrawals alone are timed.
  std::vector<int> ids(static_cast<std::size_t>(players), 0);
  Swarm(server.Port(), players, [&](httplib::Client& client, int p) {
    const auto& account = accounts[static_cast<std::size_t>(p)];
    const json login =
        Post(client, "login",
             {{"apiKey", kApiKey}, {"phoneNumber", account.phone}, {"password", account.password}});
    if (!login.is_object() || login.value("status", 0) != 1) return false;
    ids[static_cast<std::size_t>(p)] = login["data"].value("userId", 0);
    return true;
  });
  const Round wallet = Swarm(server.Port(), players, [&](httplib::Client& client, int p) {
    bool all = true;
    for (int w = 0; w < kWithdrawalsEach; ++w) {
      const json answer = Post(client, "withdrawPayment",
                               {{"apiKey", kApiKey},
                                {"userId", ids[static_cast<std::size_t>(p)]},
                                {"beneficiaryName", "A Rao"},
                                {"bankName", "Some Bank"},
                                {"bankAccountNumber", "0012345678"},
                                {"ifscCode", "SBIN0001"},
                                {"amount", 100}});
      all = all && answer.is_object() && answer.value("status", 0) == 1;
    }
    return all;
  });
  std::printf(
      "wallet: %d connections x %d withdrawals, %zu failed, %.2f s, %.0f requests a "
      "second\n",
      players, kWithdrawalsEach, wallet.failed, wallet.seconds,
      1.0 * players * kWithdrawalsEach / wallet.seconds);
  for (int p = 0; p < players; p += std::max(1, players / 4)) {
    const auto balance = server.WalletBalance(accounts[static_cast<std::size_t>(p)].phone);
    if (!balance || *balance != 1000 - kWithdrawalsEach) {
      std::fprintf(stderr, "player %d: a wrong balance\n", p);
      return 1;
    }
  }
  server.Stop();
  std::printf("%s\n", log.back().c_str());
  return signIn.failed + wallet.failed == 0 ? 0 : 1;
}

}  // namespace

}  // namespace fpsclient

int main(int argc, char** argv) {
  const int players = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (players <= 0) {
    std::fprintf(stderr, "usage: backend_swarm_bench [PLAYERS]\n");
    return 2;
  }
  return fpsclient::Run(players);
}
