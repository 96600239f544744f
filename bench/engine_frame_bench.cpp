// The engine's frame cost with web exchanges in flight, and while many start at once. The peers
// are loopback servers that accept and read every request and never answer, so every exchange
// stays pending while frames run. A socket per exchange: the open-file limit is raised as
// far as the hard limit allows, and a case that needs more is skipped with a note.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient {

namespace {

using Clock = std::chrono::steady_clock;

// Ten peers take up to 1,000 connections each, well within the kernel's cap on a listen backlog.
constexpr int kPeers = 10;
constexpr int kConnectionsPerPeer = 1000;

// Peers in a process of their own that accept every connection and read what comes, as a server
// would, and never answer. Reading there acknowledges the requests there; left in the backlog
// unread, the peers' delayed acknowledgements would fire as timer work on the client's processor,
// hundreds at a tick, and be timed as the client's frames. Their own process also has its own
// open-file limit, so the client's sockets alone count against the benchmark's. One process serves
// the whole program, started before the benchmarks fill the heap: after a fork every page the two
// processes share is copied on its first write, which would be timed as the client's.
class SilentPeers {
 public:
  static const SilentPeers& Get() {
    static const SilentPeers peers;
    return peers;
  }
  SilentPeers(const SilentPeers&) = delete;
  SilentPeers& operator=(const SilentPeers&) = delete;
  // The peers take turns.
  const std::string& Url(int i) const { return urls_[i % urls_.size()]; }
  // Resets every connection the peers hold and returns once they have. A client closing its
  // thousands of connections first would leave each in TIME_WAIT on its own side for a minute,
  // and the kernel's search for a free local port in the runs after walks them: single connects
  // then took milliseconds of the client's processor time, a cost of the benchmark's own runs
  // one after another, not of a client's.
  void ResetAll() const {
    const char reset = 'r';
    char done = 0;
    if (write(command_, &reset, 1) == 1) {
      while (read(done_, &done, 1) < 0 && errno == EINTR) {
      }
    }
  }

 private:
  SilentPeers() {
    std::vector<int> listening;
    for (int i = 0; i < kPeers; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      listen(fd, kConnectionsPerPeer + 100);
      socklen_t len = sizeof addr;
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      listening.push_back(fd);
      urls_.push_back("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/api/login");
    }
    int stop[2], command[2], done[2];
    pipe2(stop, O_CLOEXEC);
    pipe2(command, O_CLOEXEC);
    pipe2(done, O_CLOEXEC);
    child_ = fork();
    if (child_ == 0) {
      close(stop[1]);
      close(command[1]);
      close(done[0]);
      Serve(listening, stop[0], command[0], done[1]);
      _exit(0);
    }
    close(stop[0]);
    close(command[0]);
    close(done[1]);
    stop_ = stop[1];
    command_ = command[1];
    done_ = done[0];
    for (int fd : listening)
      close(fd);
  }
  ~SilentPeers() {
    close(command_);
    close(done_);
    close(stop_);  // the peers stop at the end of the pipe
    waitpid(child_, nullptr, 0);
  }

  static void Serve(const std::vector<int>& listening, int stop, int command, int done) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;  // a connection it cannot accept would keep it spinning
    setrlimit(RLIMIT_NOFILE, &limit);
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    auto watch = [epoll](int fd) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
    };
    watch(stop);
    watch(command);
    for (int fd : listening)
      watch(fd);
    std::vector<int> accepted;
    epoll_event events[256];
    char buffer[4096];
    for (;;) {
      const int n = epoll_wait(epoll, events, 256, -1);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == stop) return;
        if (fd == command) {
          char c = 0;
          if (read(command, &c, 1) != 1) return;
          const linger reset{1, 0};  // closing sends a reset: no TIME_WAIT on either side
          for (int a : accepted) {
            setsockopt(a, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(a);
          }
          accepted.clear();
          if (write(done, &c, 1) != 1) return;
        } else if (std::find(listening.begin(), listening.end(), fd) != listening.end()) {
          for (int c; (c = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
            watch(c);
            accepted.push_back(c);
          }
        } else if (const ssize_t got = read(fd, buffer, sizeof buffer);
                   got == 0 || (got < 0 && errno != EAGAIN)) {
          close(fd);  // leaves the epoll set with it
          std::erase(accepted, fd);
        }
      }
    }
  }

  std::vector<std::string> urls_;
  pid_t child_ = -1;
  int stop_ = -1, command_ = -1, done_ = -1;
};

// Raises the soft open-file limit for `sockets` more descriptors; false when the hard limit is
// too low (`ulimit -n 65536` before the run raises it).
bool RoomForSockets(benchmark::State& state, int sockets) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const rlim_t needed = static_cast<rlim_t>(sockets) + 256;
  if (limit.rlim_cur < needed && limit.rlim_max >= needed) {
    limit.rlim_cur = needed;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur >= needed) return true;
  state.SkipWithError(("needs " + std::to_string(needed) + " open files, the limit is " +
                       std::to_string(limit.rlim_cur) + " (ulimit -n 65536)")
                          .c_str());
  return false;
}

engine::Task Hold(std::shared_ptr<engine::WebRequest> r) {
  co_await r->Send();
}

// Asks for its exchanges all in one frame, from its first Update.
class Asker : public engine::Behaviour {
 public:
  void Ask(const SilentPeers* peers, int count) {
    peers_ = peers;
    count_ = count;
  }
  void Update() override {
    for (int i = 0; i < count_; ++i) {
      StartCoroutine(Hold(engine::WebRequest::Post(peers_->Url(i), "{}", "application/json")));
    }
    count_ = 0;
  }

 private:
  const SilentPeers* peers_ = nullptr;
  int count_ = 0;
};

engine::EngineOptions Options(const engine::TempFolder& data) {
  engine::EngineOptions options;
  options.persistentDataPath = data.path();
  options.http.timeoutSeconds = 600;
  options.http.maxConnectionsPerHost = 0;
  return options;
}

// All connections on one libcurl multi handle, as the client had them before it spread them.
constexpr long kOneMultiHandle = 1L << 30;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_FrameWithRequestsInFlight(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!RoomForSockets(state, count)) return;
  engine::TempFolder data("fpsclient-bench-");
  engine::Engine e(Options(data));
  e.CreateObject("asker")->AddComponent<Asker>()->Ask(&SilentPeers::Get(), count);
  // Let every exchange start, every connection be made and every request be written first.
  e.Frame();
  while (e.http().waiting() > 0)
    e.Frame();
  for (int i = 0; i < 200; ++i)
    e.Frame();
  for (auto _ : state)
    e.Frame();
  state.counters["in_flight"] = static_cast<double>(e.http().pending());
  SilentPeers::Get().ResetAll();
}
BENCHMARK(BM_FrameWithRequestsInFlight)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// The thread's own processor time: what a frame costs without the waits of a busy machine.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each iteration (a run): a fresh engine, one frame asks for all the exchanges (its behaviour
// making their tasks and requests; the client's step of that frame has run before, so none starts
// in it), and frames run until every one has started and 200 more after. The time reported is the
// longest of the frames after the asking one, those in which the client starts the exchanges and
// their connects complete, as a mean over the runs; the counters: `longest_ms` the longest of them
// over all runs, `cpu_ms` the longest in the thread's processor time, `over_2ms` how many per run
// took over 2 ms, `cpu_over_2ms` how many per run cost over 2 ms of processor time (the rest of
// those over 2 ms waited for a processor), the frames it took to start them all, and the asking
// frame. The second argument 1 puts every connection on one multi handle.
void BM_LongestFrameWhileExchangesStart(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!RoomForSockets(state, count)) return;
  const SilentPeers& peers = SilentPeers::Get();
  double asking = 0, cpu = 0, over = 0, cpuOver = 0, frames = 0, longest = 0;
  for (auto _ : state) {
    engine::TempFolder data("fpsclient-bench-");
    engine::EngineOptions options = Options(data);
    if (state.range(1) == 1) options.http.connectionsPerMulti = kOneMultiHandle;
    engine::Engine e(options);
    e.CreateObject("asker")->AddComponent<Asker>()->Ask(&peers, count);
    const auto askBegin = Clock::now();
    e.Frame();
    asking = std::max(asking, Seconds(Clock::now() - askBegin));
    double worst = 0;
    int frame = 0, settled = 0;
    for (; settled < 200; ++frame) {
      const double cpuBegin = ThreadSeconds();
      const auto begin = Clock::now();
      e.Frame();
      const double took = Seconds(Clock::now() - begin);
      const double cpuTook = ThreadSeconds() - cpuBegin;
      worst = std::max(worst, took);
      cpu = std::max(cpu, cpuTook);
      if (took > 0.002) ++over;
      if (cpuTook > 0.002) ++cpuOver;
      if (e.http().waiting() == 0) ++settled;
    }
    state.SetIterationTime(worst);
    longest = std::max(longest, worst);
    frames = std::max(frames, static_cast<double>(frame - 200));
    peers.ResetAll();
  }
  state.counters["longest_ms"] = longest * 1000;
  state.counters["cpu_ms"] = cpu * 1000;
  state.counters["over_2ms"] = benchmark::Counter(over, benchmark::Counter::kAvgIterations);
  state.counters["cpu_over_2ms"] = benchmark::Counter(cpuOver, benchmark::Counter::kAvgIterations);
  state.counters["frames_to_start"] = frames;
  state.counters["asking_ms"] = asking * 1000;
}
BENCHMARK(BM_LongestFrameWhileExchangesStart)
    ->ArgNames({"exchanges", "one_multi"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace fpsclient
