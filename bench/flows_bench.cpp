// The player's main flows over a phone's link: the real client, headless on the real clock at 60
// frames a second, against the local backend over TLS behind a slow link, each flow timed from
// the player's action to the screen it ends on with no exchange left. Beside each time: the
// requests, the new connections and the client's flights the link carried, and the least the
// protocol allows: the requests that must wait for each other, one round trip each, plus a TLS
// set-up (the TCP handshake and TLS 1.3's, two round trips) per host the flow has no connection
// to. What a flow spends beyond the least is measured and told apart: the client's time before
// its first request is on the link, the servers' own time answering, the set-ups of connections
// the least does not count, the client's frames while it held an answer (between an answer and
// its next request, and after the last), and the rest, the link's (bandwidth, requests the least
// does not count). A deliberate cause is named beside its figure. This program has its own main
// and prints its own table.
//
//   ./build/release/bench/flows_bench [ROUND_TRIP_MS ...]   // 50 150 when left out
//   FLOWS_BENCH_LOG=1 ...   // the backend's and the game's lines, and each flow's turns on the
//   link

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
  std::string why;  // the least's reckoning
  // The deliberate causes of what the flow spends beyond the least, named beside the figures.
  std::string serverWhy;  // the servers' own time
  std::string setUpWhy;   // connections the least does not count
  std::string ownWhy;     // the screens' own waits, which the flow times itself
  std::string framesWhy;  // the client's other time holding an answer
};

struct Measured {
  Clock::time_point start, end;
  double seconds = 0;
  backend::Traffic traffic;
  std::vector<backend::LinkTurn> turns;  // those that began in the flow
  // Where the screens' own waits (Flow::ownWhy) fall, as the flow saw them: only what of them
  // had nothing on the link counts as theirs.
  std::vector<std::pair<Clock::time_point, Clock::time_point>> own;
  bool done = false;
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Where a flow's time beyond the least went, in seconds.
struct Beyond {
  double total = 0;
  double beforeFirst = 0;  // from the action to the client's first bytes on the link
  double server = 0;       // the servers' own time answering
  double setUps = 0;       // connections beyond those the least counts, two round trips each
  double handshakes = 0;   // TLS set-ups' own work: their turns beyond the two round trips
  double ownWaits = 0;     // the screens' own waits, the client holding an answer
  double frames = 0;       // the client's other time holding an answer: nothing on the link
  double link = 0;         // the rest: the link carrying more, or slower, than the least counts
};

Beyond Apart(const Flow& f, const Measured& m, double rtt) {
  using Span = std::pair<Clock::time_point, Clock::time_point>;
  Beyond b;
  const double least = (f.serial + 2.0 * f.setUps) * rtt;
  b.total = m.seconds - least;
  // The link is busy with the flow while a turn is under way (turns on two connections overlap);
  // a turn no answer followed is a connection's close.
  std::vector<Span> busy;
  for (const backend::LinkTurn& t : m.turns) {
    if (t.answered == Clock::time_point{}) continue;
    if (t.connected) b.handshakes += std::max(0.0, Seconds(t.answered - t.sent) - 2 * rtt);
    const Span span{t.sent, std::min(t.answered, m.end)};
    if (!busy.empty() && span.first <= busy.back().second) {
      busy.back().second = std::max(busy.back().second, span.second);
    } else if (span.second > span.first) {
      busy.push_back(span);
    }
  }
  double busyTime = 0;
  for (const Span& span : busy)
    busyTime += Seconds(span.second - span.first);
  for (const Span& wait : m.own) {
    double overlap = 0;
    for (const Span& span : busy) {
      const Clock::time_point from = std::max(wait.first, span.first);
      const Clock::time_point to = std::min(wait.second, span.second);
      if (to > from) overlap += Seconds(to - from);
    }
    b.ownWaits += Seconds(wait.second - wait.first) - overlap;
  }
  b.beforeFirst = m.turns.empty() ? 0 : Seconds(m.turns.front().sent - m.start);
  b.frames = m.seconds - b.beforeFirst - busyTime - b.ownWaits;
  b.server = Seconds(m.traffic.answering);
  const double extra = static_cast<double>(m.traffic.connections) - f.setUps;
  b.setUps = std::max(0.0, extra) * 2 * rtt;
  b.link = busyTime - least - b.server - b.setUps - b.handshakes;
  return b;
}

// "+44 ms: the client before its first request 0 ms; the server 41 ms (the password check); ..."
std::string Told(const Flow& f, const Beyond& b) {
  char total[32];
  std::snprintf(total, sizeof total, "%+.0f ms: ", b.total * 1000);
  std::string text = total;
  bool first = true;
  auto part = [&](const char* what, double seconds, const std::string& why) {
    char figure[96];
    std::snprintf(figure, sizeof figure, "%s%s %.0f ms", first ? "" : "; ", what, seconds * 1000);
    first = false;
    text += figure;
    if (!why.empty()) text += " (" + why + ")";
  };
  part("the client before its first request", b.beforeFirst, "");
  part("the server", b.server, f.serverWhy);
  if (b.setUps > 0 || !f.setUpWhy.empty()) part("set-ups", b.setUps, f.setUpWhy);
  if (f.setUps > 0 || b.setUps > 0) part("the TLS set-ups' own work", b.handshakes, "");
  if (!f.ownWhy.empty()) part("the screen's own waits", b.ownWaits, f.ownWhy);
  part("the client holding an answer", b.frames, f.framesWhy);
  part("the link's other", b.link, "");
  return text;
}

class Player {
 public:
  explicit Player(Game& game) : game_(game) {}

  bool Shown(const std::string& path) const {
    engine::GameObject* o = game_.Find(path);
    return o && o->activeInHierarchy();
  }
  bool Says(const std::string& path, const std::string& text) const {
    engine::GameObject* o = game_.Find(path);
    auto* shown = o ? o->GetComponent<engine::Text>() : nullptr;
    return shown && shown->text == text;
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
  Measured m;
  m.start = Clock::now();
  m.done = act();
  m.end = Clock::now();
  m.seconds = Seconds(m.end - m.start);
  const backend::Traffic after = server.Served();
  m.traffic.requests = after.requests - before.requests;
  m.traffic.connections = after.connections - before.connections;
  m.traffic.flights = after.flights - before.flights;
  m.traffic.answering = after.answering - before.answering;
  for (const backend::LinkTurn& t : server.LinkTurns()) {
    if (t.sent >= m.start && t.sent <= m.end) m.turns.push_back(t);
  }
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
  // The screens' own waits the flow under way has seen so far.
  std::vector<std::pair<Clock::time_point, Clock::time_point>> own;
  auto flow = [&](Flow f, const std::function<bool()>& act) {
    flowStart = gameLines.size();
    own.clear();
    rows.emplace_back(std::move(f), Time(server, act));
    rows.back().second.own = own;
    return rows.back().second.done;
  };

  bool ok = flow({"start-up to the main menu ready", 1, 1, "the version check, on a new connection",
                  "", "", "", ""},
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
                   "the password check: PBKDF2, 100,000 rounds", "", "", ""},
                  [&] {
                    p.Type("usernamePotrait", "9000000001");
                    p.Type("passwordPotrait", "pw-4f1c9e27ab60");
                    p.Tap("OnLoginButtonClick");
                    return p.Until([&] {
                      return p.Shown("userProfileCanvas") && answered("gamesPlayedByUserGameIdM");
                    });
                  });
  ok = ok && flow({"paying the fee to a granted session", 1, 0, "the session request", "",
                   "the fee's own connection: a request that moves money never goes on a "
                   "kept-alive one, which libcurl may send again",
                   "", ""},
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
                   "", "", "", ""},
                  [&] {
                    if (!game->LoadScene(std::string("MainMenu"))) return false;
                    return p.Until([&] {
                      return answered("gameVersionCheck") && answered("gamesPlayedByUserGameIdM") &&
                             p.Shown("userProfileCanvas");
                    });
                  });
  ok = ok && game->LoadScene(std::string("Login")) &&
       p.Until([&] { return p.Shown("SignInAccount") && p.Shown("GuestButton"); });
  ok = ok && flow({"the login server's sign-in to the lobby", 3, 0,
                   "the sign-in, then the two requests its answer starts, one after the other",
                   "the password check", "",
                   "the login screen's: its 1 s after \"Sign In success!\", the welcome "
                   "panel's change (half its 0.5 s animation) and the half-second fade to the "
                   "lobby",
                   ""},
                  [&] {
                    p.Type("SignInUserName", "asha");
                    p.Type("SignInPassword", "pw-c7e2a91f04d6");
                    p.Tap("SignInAccount");
                    std::optional<Clock::time_point> success;
                    if (!p.Until([&] {
                          if (!success && p.Says("LogText", "Sign In success!")) {
                            success = Clock::now();
                          }
                          return p.Shown("Panel3") && p.Shown("Continue");
                        })) {
                      return false;
                    }
                    if (success) own.emplace_back(*success, Clock::now());
                    const Clock::time_point fade = Clock::now();
                    p.Tap("Continue");
                    const bool lobby =
                        p.Until([&] { return game->activeScene()->name() == "Lobby"; });
                    own.emplace_back(fade, Clock::now());
                    return lobby;
                  });
  ok = ok && p.Until([&] { return p.Shown("ShowShop"); });
  ok = ok && flow({"buying a coin pack", 0, 0, "no exchange: the purse is on the phone", "", "", "",
                   "the shop's start and the store's answer"},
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
    std::printf("| %s | %.0f ms | %zu | %zu | %zu | %.0f ms (%s) | %s | 1.05 | %s |\n",
                f.name.c_str(), m.seconds * 1000, m.traffic.requests, m.traffic.connections,
                m.traffic.flights, least * 1000, f.why.c_str(), ratio.c_str(),
                m.done ? Told(f, Apart(f, m, rtt)).c_str() : "-");
  }
  if (std::getenv("FLOWS_BENCH_LOG")) {
    for (auto& [f, m] : rows) {
      std::printf("\n%s: the turns on the link, from the action\n", f.name.c_str());
      for (const backend::LinkTurn& t : m.turns) {
        const double answered =
            t.answered == Clock::time_point{} ? -1 : Seconds(t.answered - m.start) * 1000;
        std::printf("  %lld %8.2f ms sent%s, %8.2f ms answered\n",
                    (long long)(std::chrono::duration_cast<std::chrono::microseconds>(
                                    t.sent.time_since_epoch())
                                    .count() %
                                100000000),
                    Seconds(t.sent - m.start) * 1000, t.connected ? " (a connect)" : "", answered);
      }
    }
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
