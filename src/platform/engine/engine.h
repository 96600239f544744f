#pragma once
// The headless engine: scenes, objects, behaviours, tasks, timers, web requests and the frame loop.
// Everything runs on the thread that owns the engine; nothing is locked. One engine is current at a
// time (the last one constructed), as the game code reaches the engine through class-wide calls.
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
#include <variant>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/deployment_settings.h"
#include "platform/engine/game_object.h"
#include "platform/engine/http_client.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/stored_settings.h"

namespace engine {

struct EngineOptions {
  bool simulatedClock = true;
  double frameTime = 1.0 / 60.0;   // simulated clock step, and the real clock's frame pacing
  std::string persistentDataPath;  // created if missing; empty: a per-user folder
  std::string resourcesPath;       // the game's settings assets; empty: the built-in folder
  HttpOptions http;
};

// Which scene a load asked for, by name or by build index.
using SceneRequest = std::variant<std::string, int>;

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine* Current();
  // A number no other engine of this process has, for class-wide state that belongs to one run.
  std::uint64_t runId() const { return runId_; }

  // Services.
  Log& log() { return log_; }
  Scheduler& scheduler() { return scheduler_; }
  HttpClient& http() { return *http_; }
  StoredSettings& settings() { return *settings_; }
  Resources& resources() { return resources_; }
  Application& application() { return application_; }
  const std::string& persistentDataPath() const { return persistentDataPath_; }
  // The deployment's settings (server addresses, secrets), as the program loaded them.
  const DeploymentSettings& deployment() const { return deployment_; }
  void SetDeployment(DeploymentSettings settings) { deployment_ = std::move(settings); }

  // Time, in seconds since the engine started.
  double time() const { return time_; }
  double deltaTime() const { return deltaTime_; }
  long frameCount() const { return frameCount_; }
  bool simulatedClock() const { return options_.simulatedClock; }

  // Scenes. Loading replaces every loaded scene at the end of the frame; in the background, a
  // frame later. An unknown name or index is logged as an error and returns false.
  void SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  bool LoadScene(const SceneRequest& scene);
  bool LoadSceneAsync(const SceneRequest& scene);
  std::optional<SceneRequest> lastSceneRequest() const { return lastSceneRequest_; }
  Scene* activeScene() const { return scenes_.empty() ? nullptr : scenes_.back().get(); }
  std::vector<Scene*> loadedScenes() const;  // the active scene, then the one kept across loads
  // Moves a root object into the scene that survives scene loads.
  void DontDestroyOnLoad(GameObject* object);

  // Objects. CreateObject adds a root object to the active scene (an empty one is made if none is
  // loaded). Instantiate builds an object under a parent (or at the root) and wakes its behaviours
  // once the build function has set every reference.
  GameObject* CreateObject(std::string name);
  GameObject* Instantiate(GameObject* parent, std::string name,
                          const std::function<void(GameObject&)>& build);
  void Destroy(GameObject* object, double delay = 0);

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
  GameObject* Find(std::string_view path) const;
  // Visits objects depth first until visit returns true.
  void ForEachObject(const std::function<bool(GameObject&)>& visit) const;

  // Frames.
  void Frame();
  void RunFrames(int count);
  // Runs frames until the condition holds; false when the wall-time bound ran out first.
  bool RunUntil(const std::function<bool()>& condition, double wallSeconds = 30);
  // Runs frames until game time has advanced by the given seconds (bounded in wall time).
  bool RunSeconds(double seconds, double wallSeconds = 120);
  // Runs until nothing is pending: no exchange, no task ready, no scene load, no destroy, and no
  // timer or timed wait due within horizon seconds of game time.
  bool RunUntilIdle(double horizon = 1.0, double wallSeconds = 60);
  bool Idle(double horizon) const;

  // Lifecycle plumbing for GameObject and Behaviour.
  void RegisterBehaviour(Behaviour* b);
  void UnregisterBehaviour(Behaviour* b);
  void RefreshTree(GameObject* object);
  bool constructing() const { return constructing_ > 0; }
  void DestroyTaskFrame(Task::Handle h);
  void NoteRootFinished(Behaviour* owner);
  void AddTimer(Behaviour* owner, const std::string& name, double delay, double interval,
                bool repeat, std::function<void()> fn);
  void CancelTimers(const Behaviour* owner, const std::string* name);
  bool HasTimer(const Behaviour* owner, const std::string& name) const;
  // Marks the running of a task, so a task that destroys itself is destroyed once it suspends.
  void EnterResume() { ++resumeDepth_; }
  void LeaveResume();

 private:
  class ConstructionScope;
  struct Timer {
    std::uint64_t id;
    Ref<Behaviour> owner;
    std::string name;
    double due;
    double interval;
    bool repeat;
    std::function<void()> fn;
  };
  struct PendingLoad {
    int index;
    long readyFrame;
  };

  void Refresh(Behaviour* b);
  void WakePending();
  void RunStarts();
  void RunUpdates();
  void FireTimers();
  void EndOfFrame();
  void TearDown(GameObject* object);
  void ReplaceScenes(int index);
  std::optional<int> ResolveScene(const SceneRequest& scene) const;
  void WaitForNetwork();

  EngineOptions options_;
  std::uint64_t runId_;
  Engine* previous_;
  std::string persistentDataPath_;
  DeploymentSettings deployment_;
  Log log_;
  double time_ = 0;
  double deltaTime_ = 0;
  long frameCount_ = 0;
  bool inFrame_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastFrame_;
  Scheduler scheduler_{&time_};
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<StoredSettings> settings_;
  Resources resources_;
  Application application_;

  std::vector<SceneEntry> buildList_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes; the active one last
  std::unique_ptr<Scene> persistent_;           // objects kept across scene loads
  std::optional<PendingLoad> pendingLoad_;
  std::optional<SceneRequest> lastSceneRequest_;

  std::vector<Behaviour*> behaviours_;  // update order; destroyed ones become null
  std::size_t nullBehaviours_ = 0;
  std::vector<Ref<Behaviour>> pendingWake_, pendingStart_, finishedRoots_;
  int constructing_ = 0;
  int resumeDepth_ = 0;
  std::vector<Task::Handle> deferredFrames_;

  std::vector<Timer> timers_;
  std::uint64_t nextTimerId_ = 1;
  struct DelayedDestroy {
    double due;
    GameObject* object;
    std::weak_ptr<char> life;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<GameObject*> destroyQueue_;
};

}  // namespace engine
