// The player's main flows over a phone's link: the real client, headless on the real clock at 60
// frames a second, against the local backend over TLS behind a slow link, each flow timed from
// the player's action to the screen it ends on with no exchange left. Beside each time: the
// requests, the new connections and the client's flights the link carried, and the least the
// protocol allows: the requests that must wait for each other, one round trip each, plus a TLS
// set-up (the TCP handshake and TLS 1.3's, two round trips) per host the flow has no connection
// to. This program has its own main and prints its own table.
//
//   ./build/release/bench/flows_bench [ROUND_TRIP_MS ...]   // 50 150 when left out

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/local_backend.h"
#include "fpsclient/host/game.h"
#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/platform/net/network_service.h"

namespace fpsclient {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kApiKey = "flows-key";
constexpr const char* kSecret = "flows-login-secret";
constexpr std::int64_t kBandwidth = 10'000'000;

struct Flow {
  std::string name;
  // What the protocol makes wait: the requests one after another, and the hosts to connect to.
  int serial = 0;
  int setUps = 0;
  std::string why;    // the least's reckoning
  std::string waits;  // what the flow spends beyond it, as measured
};

struct Measured {
  double seconds = 0;
  backend::Traffic traffic;
  bool done = false;
};

class Player {
 public:
  explicit Player(Game& game) : game_(game) {}

  bool Shown(const std::string& path) const {
    engine::GameObject* o = game_.Find(path);
    return o && o->activeInHierarchy();
  }
  void Type(const std::string& path, const std::string& text) {
    auto* field = Named(path)->GetComponent<engine::InputField>();
    field->text = text;
    field->onValueChanged.Invoke(text);
  }
  void Tap(const std::string& path) {
    Named(path)->GetComponent<engine::Button>()->onClick.Invoke();
  }
  // Frames until the screen shows what it should and no exchange is left, at most 30 s.
  bool Until(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
      game_.Frame();
      if (done() && game_.engine().http().pending() == 0) return true;
    }
    return false;
  }

 private:
  // The screens are the game's own: an object they lack ends the run, naming it.
  engine::GameObject* Named(const std::string& path) {
    engine::GameObject* o = game_.Find(path);
    if (!o) {
      std::fprintf(stderr, "flows_bench: the screen has no %s\n", path.c_str());
      std::exit(1);
    }
    return o;
  }

  Game& game_;
};

// Times one flow: `act` does what the player does and waits for the screen.
Measured Time(backend::LocalBackend& server, const std::function<bool()>& act) {
  const backend::Traffic before = server.Served();
  const auto start = Clock::now();
  Measured m;
  m.done = act();
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const backend::Traffic after = server.Served();
  m.traffic = {after.requests - before.requests, after.connections - before.connections,
               after.flights - before.flights};
  return m;
}

int Run(int roundTripMs, std::vector<std::string>& logged) {
  engine::TempFolder data("flows-bench-");
  backend::Options options;
  options.apiKey = kApiKey;
  options.loginSecretKey = kSecret;
  options.tls = true;
  options.certificateFile = data.path() + "/certificate.pem";
  options.latency = std::chrono::milliseconds(roundTripMs);
  options.bandwidth = kBandwidth;
  options.log = [&logged](const std::string& line) { logged.push_back(line); };
  backend::LocalBackend server(options);
  if (auto started = server.Start(); !started) {
    std::fprintf(stderr, "flows_bench: %s\n", started.error().message.c_str());
    return 1;
  }
  if (!server.AddAccount({.phone = "9000000001",
                          .fullName = "Asha Rao",
                          .email = "asha@example.com",
                          .password = "pw-4f1c9e27ab60",
                          .rupees = 400}) ||
      !server.AddPlayer("asha", "Asha", "pw-c7e2a91f04d6", 100)) {
    std::fprintf(stderr, "flows_bench: the accounts could not be made\n");
    return 1;
  }

  engine::DeploymentSettings deployment;
  deployment.apiBaseURL = server.ApiBaseURL();
  deployment.apiKey = kApiKey;
  deployment.loginServer.hostPath = server.LoginHostPath();
  deployment.loginServer.secretKey = kSecret;
  deployment.encryptionSalt = crypto::Base64Encode(crypto::RandomBytes(13));
  deployment.caFile = options.certificateFile;
  GameOptions gameOptions;
  gameOptions.deployment = deployment;
  gameOptions.dataFolder = data.path() + "/save";
  std::vector<std::string> gameLines;
  gameOptions.onLog = [&](const engine::LogEntry& entry) {
    gameLines.push_back(entry.text);
    logged.push_back(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        Clock::now().time_since_epoch())
                                        .count() %
                                    100000) +
                     " game: " + entry.text);
  };
  // An answer the game logged since the flow began.
  std::size_t flowStart = 0;
  auto answered = [&](const std::string& endPoint) {
    for (std::size_t i = flowStart; i < gameLines.size(); ++i) {
      if (gameLines[i].rfind(endPoint, 0) == 0 &&
          gameLines[i].find("Server Response") != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  gameOptions.scene = std::string("MainMenu");
  net::NetworkService::SetLocalNickName("Asha");

  std::unique_ptr<Game> game;
  std::vector<std::pair<Flow, Measured>> rows;
  auto flow = [&](Flow f, const std::function<bool()>& act) {
    flowStart = gameLines.size();
    rows.emplace_back(std::move(f), Time(server, act));
    return rows.back().second.done;
  };

  bool ok = flow({"start-up to the main menu ready", 1, 1, "the version check, on a new connection",
                  "the scene's first frames before the version check leaves"},
                 [&] {
                   auto made = Game::Create(gameOptions);
                   if (!made) return false;
                   game = std::move(*made);
                   Player p(*game);
                   return p.Until([&] {
                     return answered("gameVersionCheck") && p.Shown("loginPanel") &&
                            !p.Shown("loadingPopup");
                   });
                 });
  Player p(*game);
  // The tutorial is behind the player: a tap on play asks for a session.
  ok = ok && game->engine().settings().SetInt("TutorialComplete", 1);
  ok = ok && flow({"sign-in to the profile and the match list", 2, 0,
                   "the login (its answer holds the profile), then the match history",
                   "the backend's password check (PBKDF2, 100,000 rounds)"},
                  [&] {
                    p.Type("usernamePotrait", "9000000001");
                    p.Type("passwordPotrait", "pw-4f1c9e27ab60");
                    p.Tap("OnLoginButtonClick");
                    return p.Until([&] {
                      return p.Shown("userProfileCanvas") && answered("gamesPlayedByUserGameIdM");
                    });
                  });
  ok = ok && flow({"paying the fee to a granted session", 1, 0, "the session request",
                   "a connection of its own (TCP and TLS, 2 round trips): a request that moves "
                   "money is never sent twice, which libcurl may do on a kept-alive one"},
                  [&] {
                    const int balance = *server.WalletBalance("9000000001");
                    p.Tap("LoadGame");
                    return p.Until([&] {
                      return answered("requestGameSession") &&
                             *server.WalletBalance("9000000001") == balance - 20;
                    });
                  });
  ok = ok && flow({"back on the main menu, signed in", 2, 0,
                   "the version check and the match history, one after the other on the open "
                   "connection",
                   "the scene's first frames before the version check leaves, as at start-up; "
                   "the match history waits for its answer on the open connection"},
                  [&] {
                    if (!game->LoadScene(std::string("MainMenu"))) return false;
                    return p.Until([&] {
                      return answered("gameVersionCheck") && answered("gamesPlayedByUserGameIdM") &&
                             p.Shown("userProfileCanvas");
                    });
                  });
  ok = ok && game->LoadScene(std::string("Login")) &&
       p.Until([&] { return p.Shown("SignInAccount"); });
  ok = ok &&
       flow({"the login server's sign-in to the lobby", 3, 0,
             "the sign-in, then the two requests its answer starts, one after the other",
             "the game's own second after \"Sign In success!\" and the panel's change, and the "
             "in-game ban check's two requests that fall due in it; the password check"},
            [&] {
              p.Type("SignInUserName", "asha");
              p.Type("SignInPassword", "pw-c7e2a91f04d6");
              p.Tap("SignInAccount");
              if (!p.Until([&] { return p.Shown("Panel3") && p.Shown("Continue"); })) return false;
              p.Tap("Continue");
              return p.Until([&] { return game->activeScene()->name() == "Lobby"; });
            });
  ok = ok && p.Until([&] { return p.Shown("ShowShop"); });
  ok = ok && flow({"buying a coin pack", 0, 0, "no exchange: the purse is on the phone",
                   "the shop's start and the store's answer, in frames"},
                  [&] {
                    p.Tap("ShowShop");
                    if (!p.Until([&] { return p.Shown("coins_500/BuyCoinPack"); })) return false;
                    p.Tap("coins_500/BuyCoinPack");
                    return p.Until([&] { return p.Shown("notificationPanel"); });
                  });

  const double rtt = roundTripMs / 1000.0;
  std::printf("\nround trip %d ms, %.0f Mbit/s each way, TLS\n", roundTripMs, kBandwidth / 1e6);
  std::printf(
      "| flow | time | requests | new connections | client flights | least | ratio | goal | "
      "beyond the least |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (auto& [f, m] : rows) {
    const double least = (f.serial + 2.0 * f.setUps) * rtt;
    const std::string ratio = !m.done      ? "not done"
                              : least <= 0 ? "-"
                                           : std::to_string(m.seconds / least).substr(0, 4);
    const bool within = m.done && (least <= 0 || m.seconds <= 1.05 * least);
    std::printf("| %s | %.0f ms | %zu | %zu | %zu | %.0f ms (%s) | %s | 1.05 | %s |\n",
                f.name.c_str(), m.seconds * 1000, m.traffic.requests, m.traffic.connections,
                m.traffic.flights, least * 1000, f.why.c_str(), ratio.c_str(),
                within ? "-" : f.waits.c_str());
  }
  // The backend's closing line counts the whole run, the set-up between the flows too.
  game.reset();
  server.Stop();
  std::printf("\nthe backend: %s\n", logged.back().c_str());
  if (!ok) {
    std::fprintf(stderr, "flows_bench: a flow did not finish; the backend's lines:\n");
    for (auto& line : logged)
      std::fprintf(stderr, "  %s\n", line.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

}  // namespace fpsclient

int main(int argc, char** argv) {
  std::vector<int> roundTrips;
  for (int i = 1; i < argc; ++i)
    roundTrips.push_back(std::atoi(argv[i]));
  if (roundTrips.empty()) roundTrips = {50, 150};
  int failed = 0;
  for (int ms : roundTrips) {
    std::vector<std::string> logged;
    failed |= fpsclient::Run(ms, logged);
    if (std::getenv("FLOWS_BENCH_LOG")) {
      for (auto& line : logged)
        std::printf("  %s\n", line.c_str());
    }
  }
  return failed;
}
