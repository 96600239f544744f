// The engine's frame cost with web exchanges in flight, and while many start at once. The peers
// are loopback sockets that take connections into their backlogs and never answer, so every
// exchange stays pending while frames run. A socket per exchange: the open-file limit is raised as
// far as the hard limit allows, and a case that needs more is skipped with a note.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// A peer takes at most 1,000 connections, well within the kernel's cap on a listen backlog.
constexpr int kConnectionsPerPeer = 1000;

class SilentPeers {
 public:
  explicit SilentPeers(int connections) {
    const int count = std::max(1, (connections + kConnectionsPerPeer - 1) / kConnectionsPerPeer);
    for (int i = 0; i < count; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      listen(fd, kConnectionsPerPeer + 100);
      socklen_t len = sizeof addr;
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      fds_.push_back(fd);
      urls_.push_back("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/api/login");
    }
  }
  ~SilentPeers() {
    for (int fd : fds_)
      close(fd);
  }
  // The peers take turns.
  const std::string& Url(int i) const { return urls_[i % urls_.size()]; }

 private:
  std::vector<int> fds_;
  std::vector<std::string> urls_;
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
  options.http.maxConnectionsPerHost = 0;  // one socket per exchange: all of them really wait
  return options;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_FrameWithRequestsInFlight(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!RoomForSockets(state, count)) return;
  SilentPeers peers(count);
  engine::TempFolder data("fpsclient-bench-");
  engine::Engine e(Options(data));
  e.CreateObject("asker")->AddComponent<Asker>()->Ask(&peers, count);
  // Let every exchange start, every connection be made and every request be written first.
  e.Frame();
  while (e.http().waiting() > 0)
    e.Frame();
  for (int i = 0; i < 200; ++i)
    e.Frame();
  for (auto _ : state)
    e.Frame();
  state.counters["in_flight"] = static_cast<double>(e.http().pending());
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

// Each iteration: a fresh engine, one frame asks for all the exchanges (making their tasks and
// requests), and frames run until every one has started and 200 more after. The time reported
// is the longest frame of all; the counters split it: the asking frame, the longest frame after
// it and the longest of those in processor time, frames over 2 ms, and the frames it took to
// start them all.
void BM_LongestFrameWhileExchangesStart(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!RoomForSockets(state, count)) return;
  SilentPeers peers(count);
  double asking = 0, after = 0, cpu = 0, over = 0, frames = 0;
  for (auto _ : state) {
    engine::TempFolder data("fpsclient-bench-");
    engine::Engine e(Options(data));
    e.CreateObject("asker")->AddComponent<Asker>()->Ask(&peers, count);
    double worst = 0;
    int frame = 0, settled = 0;
    for (; settled < 200; ++frame) {
      const double cpuBegin = ThreadSeconds();
      const auto begin = Clock::now();
      e.Frame();
      const double took = Seconds(Clock::now() - begin);
      const double used = ThreadSeconds() - cpuBegin;
      worst = std::max(worst, took);
      if (frame == 0) {
        asking = std::max(asking, took);
      } else {
        after = std::max(after, took);
        cpu = std::max(cpu, used);
      }
      if (took > 0.002) ++over;
      if (e.http().waiting() == 0) ++settled;
    }
    state.SetIterationTime(worst);
    frames = std::max(frames, static_cast<double>(frame - 200));
  }
  state.counters["asking_ms"] = asking * 1000;
  state.counters["after_ms"] = after * 1000;
  state.counters["after_cpu_ms"] = cpu * 1000;
  state.counters["over_2ms"] = benchmark::Counter(over, benchmark::Counter::kAvgIterations);
  state.counters["frames_to_start"] = frames;
}
BENCHMARK(BM_LongestFrameWhileExchangesStart)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
