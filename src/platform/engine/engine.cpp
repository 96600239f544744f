#include "fpsclient/platform/engine/engine.h"

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "fpsclient/platform/engine/atomic_file.h"

namespace fpsclient::engine {
namespace {

std::vector<Engine*> g_alive;  // in the order they were constructed
Engine* g_running = nullptr;
std::uint64_t g_runs = 0;

std::string DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/fpsclient";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.local/share/fpsclient";
  }
  return "fpsclient-data";
}

}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      runId_(++g_runs),
      start_(std::chrono::steady_clock::now()),
      lastFrame_(start_),
      resources_(options_.resourcesPath) {
  g_alive.push_back(this);
  persistentDataPath_ =
      options_.persistentDataPath.empty() ? DefaultDataFolder() : options_.persistentDataPath;
  std::error_code ec;
  std::filesystem::create_directories(persistentDataPath_, ec);
  RemoveStaleTemporaries(persistentDataPath_);
  http_ = std::make_unique<HttpClient>(scheduler_, log_, options_.http);
  settings_ = std::make_unique<StoredSettings>(persistentDataPath_ + "/settings.json");
  scenes_ = std::make_unique<SceneManager>(*this, lifecycle_);
}

Engine::~Engine() {
  {
    Running running(*this);
    scenes_.reset();
    http_.reset();
  }
  std::erase(g_alive, this);
}

Engine* Engine::Current() {
  if (g_running) return g_running;
  return g_alive.empty() ? nullptr : g_alive.back();
}

Engine::Running::Running(Engine& e) : saved_(std::exchange(g_running, &e)) {}

Engine::Running::~Running() {
  g_running = saved_;
}

GameObject* Engine::Instantiate(GameObject* parent, std::string name,
                                const std::function<void(GameObject&)>& build) {
  Running running(*this);
  Lifecycle::BuildScope building(lifecycle_);
  GameObject* object = parent ? parent->AddChild(std::move(name)) : CreateObject(std::move(name));
  build(*object);
  return object;
}

void Engine::EndOfFrame() {
  scheduler_.ResumeEndOfFrame();
  lifecycle_.RunDestroys();
  scenes_->ApplyPendingLoad();
  lifecycle_.Reap();
}

void Engine::Frame() {
  if (options_.simulatedClock) {
    // Game time stands still while the network is busy, so no timer races a slow socket.
    deltaTime_ = http_->pending() == 0 ? options_.frameTime : 0;
    time_ += deltaTime_;
  } else {
    const auto now = std::chrono::steady_clock::now();
    deltaTime_ = std::chrono::duration<double>(now - lastFrame_).count();
    time_ = std::chrono::duration<double>(now - start_).count();
    lastFrame_ = now;
  }
  // The program has attached its outputs by now; later ones need not hear how the game started.
  if (++frameCount_ == 1) log_.EndSetUp();
  inFrame_ = true;
  Running running(*this);

  http_->Drive();
  lifecycle_.RunStarts();
  lifecycle_.RunUpdates();
  scheduler_.ResumeReady();
  timers_.Fire();
  EndOfFrame();
  inFrame_ = false;
}

void Engine::WaitForNextFrame() {
  if (options_.simulatedClock) {
    const bool nothingElse = !scheduler_.HasWorkNow() && !lifecycle_.HasWorkNow() &&
                             !scenes_->loadPending() && http_->waiting() == 0;
    if (http_->pending() > 0 && nothingElse) http_->Wait(0.05);
    return;
  }
  const auto next = lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(options_.frameTime));
  const double remaining =
      std::chrono::duration<double>(next - std::chrono::steady_clock::now()).count();
  if (remaining <= 0) return;
  if (http_->pending() > 0) {
    http_->Wait(remaining);
  } else {
    std::this_thread::sleep_until(next);
  }
}

bool Engine::Idle(double horizon) const {
  if (http_->pending() > 0 || scheduler_.HasWorkNow() || scheduler_.HasTimedWithin(horizon) ||
      lifecycle_.HasWorkNow() || scenes_->loadPending()) {
    return false;
  }
  const double limit = time_ + horizon;
  return !timers_.DueBy(limit) && !lifecycle_.DestroyDueBy(limit);
}

}  // namespace fpsclient::engine
