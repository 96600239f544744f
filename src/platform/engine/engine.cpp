#include "fpsclient/platform/engine/engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "fpsclient/platform/engine/atomic_file.h"

namespace fpsclient::engine {
namespace {

// The engines alive, in the order they were constructed, each with the thread that made it. Shared
// by every thread, so locked; read only when a thread has no engine running.
struct Alive {
  Engine* engine;
  std::thread::id thread;
};
std::mutex g_aliveLock;
std::vector<Alive> g_alive;
// The engine running on this thread (a frame, a behaviour's wake-up, a Scope).
thread_local Engine* t_running = nullptr;
std::atomic<std::uint64_t> g_runs{0};

Engine* LatestMadeHere() {
  const std::thread::id here = std::this_thread::get_id();
  std::lock_guard lock(g_aliveLock);
  for (auto it = g_alive.rbegin(); it != g_alive.rend(); ++it) {
    if (it->thread == here) return it->engine;
  }
  return nullptr;
}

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
      runId_(g_runs.fetch_add(1, std::memory_order_relaxed) + 1),
      resources_(options_.resourcesPath),
      simulatedClock_(options_.simulatedClock),
      start_(std::chrono::steady_clock::now()),
      lastFrame_(start_) {
  {
    std::lock_guard lock(g_aliveLock);
    g_alive.push_back({this, std::this_thread::get_id()});
  }
  persistentDataPath_ =
      options_.persistentDataPath.empty() ? DefaultDataFolder() : options_.persistentDataPath;
  std::error_code ec;
  madeDataFolder_ = std::filesystem::create_directories(persistentDataPath_, ec) && !ec;
  // A folder made just now holds nothing a save cut short could have left.
  if (!madeDataFolder_) RemoveStaleTemporaries(persistentDataPath_);
  http_ = std::make_unique<HttpClient>(scheduler_, log_, options_.http);
  settings_ = std::make_unique<StoredSettings>(persistentDataPath_ + "/settings.json");
  scenes_ = std::make_unique<SceneManager>(*this, lifecycle_);
}

Engine::~Engine() {
  {
    Running running(*this);
    scenes_.reset();
    // The shared values go once no object can reach them any more, and before the web client
    // whose requests they may hold; the second time, what the last answers' handlers made.
    state_.Clear();
    http_.reset();
    state_.Clear();
  }
  std::lock_guard lock(g_aliveLock);
  std::erase_if(g_alive, [this](const Alive& a) { return a.engine == this; });
}

Engine* Engine::Current() {
  if (t_running) return t_running;
  return LatestMadeHere();
}

GameState& GameState::OfCurrent() {
  if (Engine* e = Engine::Current()) return e->state();
  // Nothing of a game runs here; the thread's own values, dropped when it ends.
  thread_local GameState threadsOwn;
  return threadsOwn;
}

// The engine is changed only through what the game code does while it is current.
Engine::Scope::Scope(const Engine& e) : saved_(std::exchange(t_running, const_cast<Engine*>(&e))) {}

Engine::Scope::~Scope() {
  t_running = saved_;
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
  if (simulatedClock_) {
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
  if (simulatedClock_) {
    const bool nothingElse = !scheduler_.HasWorkNow() && !lifecycle_.HasWorkNow() &&
                             !scenes_->loadPending() && http_->waiting() == 0;
    if (http_->pending() > 0 && nothingElse) http_->Wait(0.05);
    return;
  }
  // The pacing keeps frames from running back to back with nothing to do. The first frame has no
  // frame before it to keep its distance from, and a frame that replaces the scenes builds the
  // next screen, whose opening requests would otherwise wait out the interval before they leave.
  if (frameCount_ == 0 || scenes_->LoadDueIn(frameCount_ + 1)) return;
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
