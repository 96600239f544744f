// The engine's frame cost with web exchanges in flight. The peer is a loopback socket that takes
// connections into its backlog and never answers, so every exchange stays pending while frames run.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/temp_folder.h"

namespace {

class SilentPeer {
 public:
  SilentPeer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 4096);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentPeer() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_;
};

class Host : public engine::Behaviour {};

engine::Task Hold(std::shared_ptr<engine::WebRequest> r) {
  co_await r->Send();
}

void BM_FrameWithRequestsInFlight(benchmark::State& state) {
  SilentPeer peer;
  engine::TempFolder data("fpsclient-bench-");
  engine::EngineOptions options;
  options.persistentDataPath = data.path();
  options.http.timeoutSeconds = 600;
  options.http.maxConnectionsPerHost = 0;  // one socket per exchange: all of them really wait
  engine::Engine e(options);
  Host* host = e.CreateObject("host")->AddComponent<Host>();
  const std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/api/login";
  for (int i = 0; i < state.range(0); ++i) {
    host->StartCoroutine(Hold(engine::WebRequest::Post(url, "{}", "application/json")));
  }
  // Let every connection be made and every request be written before measuring.
  for (int i = 0; i < 200; ++i)
    e.Frame();
  for (auto _ : state)
    e.Frame();
  state.counters["in_flight"] = static_cast<double>(e.http().pending());
}
BENCHMARK(BM_FrameWithRequestsInFlight)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
