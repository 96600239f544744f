// The swarm's own cost: players of the real client signing in through the main menu and staying
// signed in and idle, against a server in a process of its own, so that the processor time and
// memory measured here are the client's alone. Two servers: one that answers every request at
// once from a table (its answers taken from the local backend's to the first player), so the
// figures are the client's and not a server's, and the local backend itself, seeded with every
// player. This program has its own main and prints its own table.
//
//   ./build/release/bench/swarm_bench [PLAYERS [RAMP_S [HOLD_S [THREADS]]]] [--backend-only |
//   --instant-only]
//   // 2000 players over 5 s, idle 15 s, a thread per processor when left out
//
// Figures: processor time of the process per player and per exchange, resident growth per
// signed-in idle player (the most resident memory sampled each second over the swarm less its
// size before), and whether every player was signed in at once (the largest swarm one process
// holds: run it with 10000). Each server also plays a swarm that only starts and idles as long,
// so the second table can break the cost down (PrintCost); the idle stretch it needs is there
// when the hold is at least the ramp and three seconds more. The open-files limit is raised to
// its hard limit first.

#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "backend/local_backend.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/swarm/swarm.h"

namespace fpsclient {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kApiKey = "swarm-bench-key";
constexpr const char* kSecret = "swarm-bench-secret";

std::string SignIn(int holdSeconds) {
  return R"({"steps": [
    {"load": "MainMenu"}, {"idle": true},
    {"type": {"usernamePotrait": "91{player:8}", "passwordPotrait": "pw-{player}"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true},
    {"expect": {"loginPanel.active": false}},
    {"seconds": )" +
         std::to_string(holdSeconds) + "}]}";
}

// The same game's start and idle frames without the sign-in: what a player costs before its
// first exchange, so the sign-in's own cost is the difference.
std::string StartOnly(int holdSeconds) {
  return R"({"steps": [{"load": "MainMenu"}, {"idle": true}, {"seconds": )" +
         std::to_string(holdSeconds) + "}]}";
}

std::string Phone(std::uint64_t player) {
  char phone[32];
  std::snprintf(phone, sizeof phone, "91%08llu", static_cast<unsigned long long>(player));
  return phone;
}

void RaiseOpenFiles() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::uint64_t OpenFiles() {
  std::uint64_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d))
      ++n;
    closedir(d);
  }
  return n;
}

std::uint64_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// ---- the servers, in a child process ----------------------------------------------------------

struct Answer {
  int status = 200;
  std::string contentType, body;
};

// "METHOD /path" and its answer, filled by the recording proxy and read by the instant server.
std::map<std::string, Answer> g_table;
std::mutex g_tableLock;

// Answers every request from the table at once, one thread over epoll, connections kept alive:
// "METHOD /path" (the query left out) and its answer. A request not in the table answers 404.
class InstantServer {
 public:
  int Listen() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return 0;
    if (listen(listener_, 4096) != 0) return 0;
    socklen_t size = sizeof at;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
  }

  [[noreturn]] void Serve() {
    const int poll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event listen{};
    listen.events = EPOLLIN;
    listen.data.fd = listener_;
    epoll_ctl(poll, EPOLL_CTL_ADD, listener_, &listen);
    std::vector<std::string> pending;  // by descriptor: what came and is not answered yet
    epoll_event events[256];
    for (;;) {
      const int n = epoll_wait(poll, events, 256, -1);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == listener_) {
          for (int c;
               (c = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = c;
            epoll_ctl(poll, EPOLL_CTL_ADD, c, &ev);
            if (pending.size() <= std::size_t(c)) pending.resize(std::size_t(c) + 1);
            pending[c].clear();
          }
          continue;
        }
        char buffer[16384];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
          close(fd);
          continue;
        }
        pending[fd].append(buffer, std::size_t(got));
        while (AnswerOne(fd, pending[fd])) {
        }
      }
    }
  }

 private:
  // Answers the first whole request in `in`, if there is one, and takes it off.
  bool AnswerOne(int fd, std::string& in) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::size_t length = 0;
    for (std::size_t at = in.find("\r\n"); at < end; at = in.find("\r\n", at + 2)) {
      if (strncasecmp(in.c_str() + at + 2, "content-length:", 15) == 0) {
        length = std::strtoul(in.c_str() + at + 17, nullptr, 10);
      }
    }
    if (in.size() < end + 4 + length) return false;
    const std::size_t space = in.find(' ');
    const std::size_t pathEnd = in.find_first_of(" ?", space + 1);
    const std::string key = in.substr(0, space) + " " + in.substr(space + 1, pathEnd - space - 1);
    in.erase(0, end + 4 + length);
    Answer a{404, "text/plain", "none"};
    {
      std::lock_guard lock(g_tableLock);
      if (const auto it = g_table.find(key); it != g_table.end()) a = it->second;
    }
    std::string out = "HTTP/1.1 " + std::to_string(a.status) +
                      " X\r\nContent-Type: " + a.contentType +
                      "\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
    for (std::size_t sent = 0; sent < out.size();) {
      const ssize_t n = write(fd, out.data() + sent, out.size() - sent);
      if (n <= 0) break;  // loopback takes a small answer whole
      sent += std::size_t(n);
    }
    return true;
  }

  int listener_ = -1;
};

// The child: the local backend seeded with the players, and for the instant server a recording
// proxy in front of it that fills the table from the first player's sign-in. Writes the ports it
// listens on to `out` and serves until killed.
[[noreturn]] void Servers(std::uint64_t players, int out) {
  engine::TempFolder folder("swarm-bench-backend-");
  backend::Options options;
  options.apiKey = kApiKey;
  options.loginSecretKey = kSecret;
  options.dbPath = folder.path() + "/backend.db";
  options.log = [](const std::string&) {};
  backend::LocalBackend server(std::move(options));
  if (auto started = server.Start(); !started) {
    std::fprintf(stderr, "the local backend did not start: %s\n", started.error().message.c_str());
    std::_Exit(1);
  }
  for (std::uint64_t p = 0; p < players; ++p) {
    backend::RestAccount account{.phone = Phone(p),
                                 .fullName = "Player " + std::to_string(p),
                                 .email = "p" + std::to_string(p) + "@example.com",
                                 .password = "pw-" + std::to_string(p),
                                 .rupees = 0};
    if (auto added = server.AddAccount(account); !added) {
      std::fprintf(stderr, "player %llu: %s\n", static_cast<unsigned long long>(p),
                   added.error().message.c_str());
      std::_Exit(1);
    }
  }
  const std::string base = server.ApiBaseURL();  // http://127.0.0.1:PORT/api/
  const std::string hostPort = base.substr(7, base.find('/', 7) - 7);
  const int backendPort = std::atoi(hostPort.substr(hostPort.find(':') + 1).c_str());

  httplib::Server proxy;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    httplib::Client backendClient("127.0.0.1", backendPort);
    const std::string type = req.get_header_value("Content-Type");
    auto answer = req.method == "POST" ? backendClient.Post(req.path, req.body, type)
                                       : backendClient.Get(req.path);
    if (!answer) {
      res.status = 502;
      return;
    }
    Answer a{answer->status, answer->get_header_value("Content-Type"), answer->body};
    {
      std::lock_guard lock(g_tableLock);
      g_table[req.method + " " + req.path] = a;
    }
    res.status = a.status;
    res.set_content(a.body, a.contentType);
  };
  proxy.Get(".*", record);
  proxy.Post(".*", record);
  const int proxyPort = proxy.bind_to_any_port("127.0.0.1");
  std::thread([&] { proxy.listen_after_bind(); }).detach();
  InstantServer instant;
  const int instantPort = instant.Listen();
  const int ports[3] = {backendPort, proxyPort, instantPort};
  if (write(out, ports, sizeof ports) != sizeof ports) std::_Exit(1);
  close(out);
  instant.Serve();
}

// ---- the client -----------------------------------------------------------------------------

// One progress sample: the swarm's time, the process's processor time and open files then.
struct Sample {
  double seconds = 0, cpu = 0;
  std::uint64_t started = 0, done = 0, files = 0;
};

struct Figures {
  swarm::SwarmReport report;
  std::uint64_t residentBefore = 0, residentPeak = 0;
  std::uint64_t filesBefore = 0, filesPeak = 0;
  std::uint64_t exchanges = 0, errors = 0;
  double cpuBegan = 0;
  std::vector<Sample> samples;
};

// Processor time a player-second while every player idles: between the first sample after the
// ramp (and a second for the last sign-ins) and the last before any player's hold ends. Below
// zero when the hold leaves no such stretch.
double IdlePerPlayerSecond(const Figures& f, std::uint64_t players, double ramp) {
  const Sample* from = nullptr;
  const Sample* to = nullptr;
  for (const Sample& s : f.samples) {
    if (s.done > 0) break;
    if (!from && s.started == players && s.seconds >= ramp + 1) from = &s;
    if (from) to = &s;
  }
  if (!from || to == from || to->seconds - from->seconds < 2) return -1;
  return (to->cpu - from->cpu) / (to->seconds - from->seconds) / double(players);
}

Figures Play(const std::string& apiBaseURL, std::uint64_t players, double ramp, unsigned threads,
             const std::string& scenario) {
  engine::TempFolder data("swarm-bench-");
  swarm::SwarmOptions options;
  options.scenarioName = "swarm_bench sign-in";
  options.scenarioText = scenario;
  options.players = players;
  options.rampSeconds = ramp;
  options.threads = threads;
  options.dataRoot = data.path();
  engine::DeploymentSettings deployment;
  deployment.apiBaseURL = apiBaseURL;
  deployment.apiKey = kApiKey;
  options.game.deployment = deployment;
  options.game.scene = std::string("MainMenu");
  Figures figures;
  // Sampled about once a second: the most the players held at once.
  options.onProgress = [&figures](const swarm::SwarmProgress& p) {
    figures.residentPeak = std::max(figures.residentPeak, ResidentBytes());
    const std::uint64_t files = OpenFiles();
    figures.filesPeak = std::max(figures.filesPeak, files);
    figures.samples.push_back(Sample{p.seconds, ProcessorSeconds(), p.started, p.done, files});
    std::fprintf(stderr, "\r%6.0f s  started %llu  done %llu  failed %llu  %.0f requests/s   ",
                 p.seconds, static_cast<unsigned long long>(p.started),
                 static_cast<unsigned long long>(p.done), static_cast<unsigned long long>(p.failed),
                 p.requestsPerSecond);
  };
  figures.residentBefore = ResidentBytes();
  figures.filesBefore = OpenFiles();
  auto report = swarm::RunSwarm(options);
  std::fprintf(stderr, "\n");
  if (!report) {
    std::fprintf(stderr, "the swarm did not begin: %s\n", report.error().message.c_str());
    std::exit(1);
  }
  figures.report = std::move(*report);
  for (auto& [key, stats] : figures.report.requests) {
    figures.exchanges += stats.latency.count();
    for (auto& [kind, count] : stats.errors)
      figures.errors += count;
  }
  return figures;
}

void Print(const char* server, std::uint64_t players, const Figures& f) {
  const swarm::SwarmReport& r = f.report;
  const double perPlayer = r.cpuSeconds / double(players) * 1e3;
  const double perExchange = f.exchanges ? r.cpuSeconds / double(f.exchanges) * 1e6 : 0;
  const double growth =
      f.residentPeak > f.residentBefore ? double(f.residentPeak - f.residentBefore) : 0;
  std::printf(
      "| %s | %llu | %llu | %llu | %llu | %.1f s | %.2f s | %.2f ms | %.1f µs | %.0f KiB |\n",
      server, static_cast<unsigned long long>(players), static_cast<unsigned long long>(r.done),
      static_cast<unsigned long long>(r.failed), static_cast<unsigned long long>(f.exchanges),
      r.seconds, r.cpuSeconds, perPlayer, perExchange, growth / double(players) / 1024);
  for (std::size_t i = 0; i < r.failures.size() && i < 3; ++i) {
    std::printf("  player %llu step %d: %s\n",
                static_cast<unsigned long long>(r.failures[i].player), r.failures[i].step,
                r.failures[i].message.c_str());
  }
  std::fflush(stdout);
}

// The client's cost broken down, from a swarm that signs in and one that only starts, both held
// idle as long: a player's start (the start-only swarm's processor time less its idle time), an
// idle player-second (frames; from the sign-in swarm, while every player is signed in), and an
// exchange's marginal cost (what the sign-in swarm spent beyond the start-only one, over the
// exchanges it made beyond it). Open files and resident memory are the sign-in swarm's, at
// their most, less the process's before it.
void PrintCost(const char* server, std::uint64_t players, double ramp, int hold,
               const Figures& signIn, const Figures& start) {
  const double n = double(players);
  constexpr double kNone = -1e30;  // a figure the run did not give
  const double idle0 = IdlePerPlayerSecond(signIn, players, ramp);
  const double startIdle0 = IdlePerPlayerSecond(start, players, ramp);
  const double idle = idle0 >= 0 ? idle0 : kNone, startIdle = startIdle0 >= 0 ? startIdle0 : kNone;
  // What a swarm spent beyond its idle hold: the start and the sign-in. Each swarm's idle is its
  // own, since a signed-in player idles on another screen than one at the login panel.
  auto busy = [n, hold](const Figures& f, double idlePlayerSecond) {
    return idlePlayerSecond != kNone ? f.report.cpuSeconds - idlePlayerSecond * n * hold : kNone;
  };
  const double startBusy = busy(start, startIdle), signInBusy = busy(signIn, idle);
  const double startCost = startBusy != kNone ? startBusy / n : kNone;
  const double extra = double(signIn.exchanges) - double(start.exchanges);
  const double marginal = extra > 0 && startBusy != kNone && signInBusy != kNone
                              ? (signInBusy - startBusy) / extra
                              : kNone;
  auto files = [n](const Figures& f) {
    return f.filesPeak > f.filesBefore ? double(f.filesPeak - f.filesBefore) / n : 0.0;
  };
  const double growth = signIn.residentPeak > signIn.residentBefore
                            ? double(signIn.residentPeak - signIn.residentBefore) / n / 1024
                            : 0;
  auto ms = [](double v) {
    return v != kNone ? std::to_string(v * 1e3).substr(0, 6) + " ms" : std::string("-");
  };
  auto us = [](double v) {
    return v != kNone ? std::to_string(v * 1e6).substr(0, 6) + " µs" : std::string("-");
  };
  std::printf("| %s | %llu | %s | %s | %s | %s | %.2f | %.2f | %.0f KiB |\n", server,
              static_cast<unsigned long long>(players), ms(startCost).c_str(), us(idle).c_str(),
              us(startIdle).c_str(), us(marginal).c_str(), files(signIn), files(start), growth);
  std::fflush(stdout);
}

void CostHeader() {
  std::printf(
      "\n| server | players | a player's start | an idle player-second, signed in | the same, at "
      "the login panel | an exchange, marginal "
      "(goal ≤ 50 µs) | open files a signed-in player | open files a started player | resident "
      "a signed-in player (goal ≤ 256 KiB) |\n|---|---|---|---|---|---|---|---|---|\n");
}

}  // namespace

}  // namespace fpsclient

int main(int argc, char** argv) {
  using namespace fpsclient;
  std::vector<std::string> args(argv + 1, argv + argc);
  bool backendOnly = false, instantOnly = false;
  std::vector<double> numbers;
  for (auto& a : args) {
    if (a == "--backend-only") {
      backendOnly = true;
    } else if (a == "--instant-only") {
      instantOnly = true;  // the backend holds the first player alone, whom the table is made from
    } else {
      numbers.push_back(std::atof(a.c_str()));
    }
  }
  const auto players = static_cast<std::uint64_t>(numbers.size() > 0 ? numbers[0] : 2000);
  const double ramp = numbers.size() > 1 ? numbers[1] : 5;
  const int hold = numbers.size() > 2 ? static_cast<int>(numbers[2]) : 15;
  const unsigned threads = numbers.size() > 3 ? static_cast<unsigned>(numbers[3]) : 0;
  RaiseOpenFiles();

  // The servers first, before this process has any thread.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    Servers(instantOnly ? 1 : players, pipeEnds[1]);
  }
  close(pipeEnds[1]);
  int ports[3] = {0, 0, 0};
  if (read(pipeEnds[0], ports, sizeof ports) != sizeof ports) {
    std::fprintf(stderr, "the servers did not start\n");
    return 1;
  }
  auto api = [](int port) { return "http://127.0.0.1:" + std::to_string(port) + "/api/"; };

  std::printf(
      "| server | players | done | failed | exchanges | wall | processor | a player | an "
      "exchange | resident a player |\n|---|---|---|---|---|---|---|---|---|---|\n");
  Figures instant, instantStart;
  if (!backendOnly) {
    // The first player's sign-in through the recording proxy fills the instant server's table.
    Figures primed = Play(api(ports[1]), 1, 0, 1, SignIn(0));
    if (primed.report.done != 1) {
      Print("recording", 1, primed);
      std::fprintf(stderr, "the first player's sign-in did not pass\n");
    }
    instant = Play(api(ports[2]), players, ramp, threads, SignIn(hold));
    Print("instant", players, instant);
    instantStart = Play(api(ports[2]), players, ramp, threads, StartOnly(hold));
    Print("instant, start only", players, instantStart);
  }
  if (instantOnly) {
    CostHeader();
    PrintCost("instant", players, ramp, hold, instant, instantStart);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 0;
  }
  Figures local = Play(api(ports[0]), players, ramp, threads, SignIn(hold));
  Print("local backend", players, local);
  Figures localStart = Play(api(ports[0]), players, ramp, threads, StartOnly(hold));
  Print("local backend, start only", players, localStart);
  CostHeader();
  if (!backendOnly) PrintCost("instant", players, ramp, hold, instant, instantStart);
  PrintCost("local backend", players, ramp, hold, local, localStart);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return 0;
}
