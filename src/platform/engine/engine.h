#pragma once
// The headless engine: its services (log, scheduler, web requests, stored settings, resources),
// its parts (scenes, the behaviour lifecycle, timers) and the order of a frame. Everything runs on
// the thread that runs the engine (below); nothing is locked. The runner helpers (runner.h) drive
// frames.
//
// The game code reaches the engine through class-wide calls, so one engine is current on each
// thread: the one running a frame or waking an object's behaviours there (or held current by a
// Scope), otherwise the last one constructed on that thread that is still alive. Objects,
// behaviours, timers and tasks keep to the engine that holds them, and what the game's classes
// keep class-wide lives in the engine's GameState (game_state.h), so engines in one process never
// touch each other's state.
//
// Threads: everything of one game runs on one thread at a time; different games run on different
// threads at once. An engine may move to another thread between frames, and a host that calls into
// its game from a thread it was not made on holds a Scope around the call.
//
// Order within a frame: advance the clock; drive the web requests and mark finished exchanges;
// Start of new behaviours; Update; resume ready tasks; fire due timers; end of frame (end-of-frame
// waiters, destroys, scene replacement).
//
// Clocks: the simulated clock steps a fixed frame time and does not advance while web exchanges
// are pending, so a timer never races a slow socket; the real clock follows wall time.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fpsclient/platform/engine/application.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/deployment_settings.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/lifecycle.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/resources.h"
#include "fpsclient/platform/engine/scene.h"
#include "fpsclient/platform/engine/scene_manager.h"
#include "fpsclient/platform/engine/scheduler.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/engine/stored_settings.h"
#include "fpsclient/platform/engine/timers.h"

namespace fpsclient::engine {

struct EngineOptions {
  bool simulatedClock = true;
  double frameTime = 1.0 / 60.0;   // simulated clock step, and the real clock's frame pacing
  std::string persistentDataPath;  // created if missing; empty: a per-user folder
  std::string resourcesPath;       // the game's settings assets; empty: the built-in folder
  HttpOptions http;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine* Current();  // this thread's current engine; null when it has none
  // A number no other engine of this process has.
  std::uint64_t runId() const { return runId_; }
  // What the game's classes share (game_state.h).
  GameState& state() { return state_; }

  // Makes an engine current on this thread for as long as it lives: a host's call into the game
  // between frames (a tap, a scene load) reaches that game's managers and log.
  class Scope {
   public:
    explicit Scope(const Engine& e);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Engine* saved_;
  };

  // Services.
  Log& log() { return log_; }
  Scheduler& scheduler() { return scheduler_; }
  HttpClient& http() { return *http_; }
  StoredSettings& settings() { return *settings_; }
  Resources& resources() { return resources_; }
  Application& application() { return application_; }
  // The phone's sensors and screen lock (screen.h): read at every frame, so kept here.
  struct Orientations {
    DeviceOrientation device = DeviceOrientation::Portrait;  // upright, as a phone is picked up
    ScreenOrientation screen = ScreenOrientation::AutoRotation;
  };
  Orientations& orientations() { return orientations_; }
  const std::string& persistentDataPath() const { return persistentDataPath_; }
  // The data folder was not there, and this engine made it.
  bool madeDataFolder() const { return madeDataFolder_; }
  // The deployment's settings (server addresses, secrets), as the program loaded them.
  const DeploymentSettings& deployment() const { return deployment_; }
  void SetDeployment(DeploymentSettings settings) { deployment_ = std::move(settings); }

  // Time, in seconds since the engine started.
  double time() const { return time_; }
  double deltaTime() const { return deltaTime_; }
  long frameCount() const { return frameCount_; }
  bool simulatedClock() const { return simulatedClock_; }
  bool inFrame() const { return inFrame_; }

  // Scenes (scene_manager.h). Loading replaces every loaded scene at the end of the frame; in the
  // background, a frame later. An unknown name or index is logged as an error and returns false.
  void SetBuildList(std::vector<SceneEntry> scenes) { scenes_->SetBuildList(std::move(scenes)); }
  const std::vector<SceneEntry>& buildList() const { return scenes_->buildList(); }
  bool LoadScene(const SceneRequest& scene) { return scenes_->Load(scene); }
  bool LoadSceneAsync(const SceneRequest& scene) { return scenes_->LoadAsync(scene); }
  std::optional<SceneRequest> lastSceneRequest() const { return scenes_->lastRequest(); }
  Scene* activeScene() const { return scenes_->activeScene(); }
  // The active scene, then the one kept across loads.
  std::vector<Scene*> loadedScenes() const { return scenes_->loadedScenes(); }
  // Moves a root object into the scene that survives scene loads.
  void DontDestroyOnLoad(GameObject* object) { scenes_->DontDestroyOnLoad(object); }

  // Objects. CreateObject adds a root object to the active scene (an empty one is made if none is
  // loaded). Instantiate builds an object under a parent (or at the root) and wakes its behaviours
  // once the build function has set every reference.
  GameObject* CreateObject(std::string name) { return scenes_->CreateObject(std::move(name)); }
  GameObject* Instantiate(GameObject* parent, std::string name,
                          const std::function<void(GameObject&)>& build);
  void Destroy(GameObject* object, double delay = 0) { lifecycle_.Destroy(object, delay); }

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject([&](GameObject& o) {
      if (!includeInactive && !o.activeInHierarchy()) return false;
      found = o.GetComponent<T>();
      return found != nullptr;
    });
    return found;
  }
  // An object by path across the loaded scenes (see Scene::Find).
  GameObject* Find(std::string_view path) const { return scenes_->Find(path); }
  // Visits objects depth first until visit returns true.
  void ForEachObject(const std::function<bool(GameObject&)>& visit) const {
    scenes_->ForEachObject(visit);
  }

  // One frame, in the order above.
  void Frame();
  // Blocks until the next frame is due. On the simulated clock it waits only on the network, and
  // only when nothing else could move; on the real clock, until the frame time has passed since
  // the last frame, except before the first frame and a frame that replaces the scenes (a load
  // asked between frames, or a background load that comes due), which are due at once.
  void WaitForNextFrame();
  // Nothing is pending: no exchange, no task ready, no scene load, no destroy, and no timer or
  // timed wait due within horizon seconds of game time.
  bool Idle(double horizon) const;

 private:
  // The parts call each other through the engine of the object they serve.
  friend class Behaviour;
  friend class GameObject;
  friend class Scheduler;
  friend void detail::NotifyRootFinished(Behaviour* owner);

  // Makes the engine current while game code runs on its behalf.
  using Running = Scope;

  void EndOfFrame();

  EngineOptions options_;
  std::uint64_t runId_;
  GameState state_;  // emptied in the destructor, between the scenes and the web client
  std::string persistentDataPath_;
  bool madeDataFolder_ = false;
  DeploymentSettings deployment_;
  Log log_;
  std::unique_ptr<StoredSettings> settings_;
  Resources resources_;
  Application application_;

  // What every frame reads, side by side from here on: a process that runs thousands of games
  // reads each one's from memory at every frame.
  const bool simulatedClock_;
  bool inFrame_ = false;
  Orientations orientations_;
  double time_ = 0;
  double deltaTime_ = 0;
  long frameCount_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastFrame_;
  std::unique_ptr<HttpClient> http_;
  Scheduler scheduler_{*this, &time_};
  Timers timers_{time_};
  Lifecycle lifecycle_{time_, timers_};
  std::unique_ptr<SceneManager> scenes_;  // built last, torn down first
};

}  // namespace fpsclient::engine
