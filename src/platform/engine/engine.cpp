#include "platform/engine/engine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace engine {
namespace {

Engine* g_current = nullptr;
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

void CollectBehaviours(GameObject& o, std::vector<Ref<Behaviour>>& out) {
  for (auto& c : o.components()) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
  }
  for (auto& child : o.children())
    CollectBehaviours(*child, out);
}

bool Visit(GameObject& o, const std::function<bool(GameObject&)>& visit) {
  if (visit(o)) return true;
  for (auto& child : o.children()) {
    if (Visit(*child, visit)) return true;
  }
  return false;
}

void SetScene(GameObject& o, Scene* scene, void (*assign)(GameObject&, Scene*)) {
  assign(o, scene);
  for (auto& child : o.children())
    SetScene(*child, scene, assign);
}

}  // namespace

class Engine::ConstructionScope {
 public:
  explicit ConstructionScope(Engine& e) : e_(e) { ++e_.constructing_; }
  ~ConstructionScope() {
    if (--e_.constructing_ == 0) e_.WakePending();
  }

 private:
  Engine& e_;
};

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      runId_(++g_runs),
      previous_(g_current),
      start_(std::chrono::steady_clock::now()),
      lastFrame_(start_),
      resources_(options_.resourcesPath) {
  g_current = this;
  persistentDataPath_ =
      options_.persistentDataPath.empty() ? DefaultDataFolder() : options_.persistentDataPath;
  std::error_code ec;
  std::filesystem::create_directories(persistentDataPath_, ec);
  http_ = std::make_unique<HttpClient>(scheduler_, options_.http);
  settings_ = std::make_unique<StoredSettings>(persistentDataPath_ + "/settings.json");
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
}

Engine::~Engine() {
  g_current = this;
  for (auto& scene : scenes_) {
    for (auto& root : scene->roots_)
      TearDown(root.get());
  }
  for (auto& root : persistent_->roots_)
    TearDown(root.get());
  scenes_.clear();
  persistent_.reset();
  for (Task::Handle h : deferredFrames_)
    h.destroy();
  http_.reset();
  g_current = previous_;
}

Engine* Engine::Current() {
  return g_current;
}

// ---- scenes --------------------------------------------------------------------------------

std::optional<int> Engine::ResolveScene(const SceneRequest& scene) const {
  if (auto* index = std::get_if<int>(&scene)) {
    if (*index >= 0 && *index < static_cast<int>(buildList_.size())) return *index;
    return std::nullopt;
  }
  const auto& name = std::get<std::string>(scene);
  for (std::size_t i = 0; i < buildList_.size(); ++i) {
    if (buildList_[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

static std::string Describe(const SceneRequest& scene) {
  if (auto* index = std::get_if<int>(&scene)) return "with build index " + std::to_string(*index);
  return "'" + std::get<std::string>(scene) + "'";
}

bool Engine::LoadScene(const SceneRequest& scene) {
  auto index = ResolveScene(scene);
  if (!index) {
    Debug::LogError("Scene " + Describe(scene) +
                    " couldn't be loaded because it is not in the build list");
    return false;
  }
  lastSceneRequest_ = scene;
  // Outside a frame, the load belongs to the coming one.
  pendingLoad_ = PendingLoad{*index, frameCount_ + (inFrame_ ? 0 : 1)};
  return true;
}

bool Engine::LoadSceneAsync(const SceneRequest& scene) {
  if (!LoadScene(scene)) return false;
  pendingLoad_->readyFrame += 1;
  return true;
}

std::vector<Scene*> Engine::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
    out.push_back(it->get());
  out.push_back(persistent_.get());
  return out;
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  while (object->parent())
    object = object->parent();
  Scene* from = object->scene();
  if (!from || from == persistent_.get()) return;
  auto it = std::find_if(from->roots_.begin(), from->roots_.end(),
                         [&](auto& r) { return r.get() == object; });
  if (it == from->roots_.end()) return;
  persistent_->roots_.push_back(std::move(*it));
  from->roots_.erase(it);
  SetScene(*object, persistent_.get(), [](GameObject& o, Scene* s) { o.scene_ = s; });
}

void Engine::ReplaceScenes(int index) {
  for (auto& scene : scenes_) {
    for (auto& root : scene->roots_)
      TearDown(root.get());
  }
  scenes_.clear();
  auto scene = std::make_unique<Scene>(buildList_[index].name, index);
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  ConstructionScope building(*this);
  buildList_[index].build(*raw);
}

// ---- objects -------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name) {
  if (scenes_.empty()) scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
  return scenes_.back()->CreateObject(std::move(name));
}

GameObject* Engine::Instantiate(GameObject* parent, std::string name,
                                const std::function<void(GameObject&)>& build) {
  ConstructionScope building(*this);
  GameObject* object = parent ? parent->AddChild(std::move(name)) : CreateObject(std::move(name));
  build(*object);
  return object;
}

void Engine::Destroy(GameObject* object, double delay) {
  if (!object) return;
  if (delay > 0) {
    delayedDestroys_.push_back({time_ + delay, object, object->lifeToken()});
    return;
  }
  if (object->pendingDestroy_) return;
  object->pendingDestroy_ = true;
  destroyQueue_.push_back(object);
}

void Engine::ForEachObject(const std::function<bool(GameObject&)>& visit) const {
  for (Scene* scene : loadedScenes()) {
    for (auto& root : scene->roots()) {
      if (Visit(*root, visit)) return;
    }
  }
}

GameObject* Engine::Find(std::string_view path) const {
  for (Scene* scene : loadedScenes()) {
    if (GameObject* o = scene->Find(path)) return o;
  }
  return nullptr;
}

void Engine::TearDown(GameObject* object) {
  std::vector<Ref<Behaviour>> behaviours;
  CollectBehaviours(*object, behaviours);
  for (auto& ref : behaviours) {
    Behaviour* b = ref.get();
    if (!b) continue;
    if (b->effective_) {
      b->effective_ = false;
      b->OnDisable();
    }
    if (b->awoken_) b->OnDestroy();
    b->DestroyTasks();
    CancelTimers(b, nullptr);
    b->registered_ = false;
  }
}

// ---- lifecycle -----------------------------------------------------------------------------

void Engine::RegisterBehaviour(Behaviour* b) {
  behaviours_.push_back(b);
  pendingWake_.emplace_back(b);
  if (!constructing_) WakePending();
}

void Engine::UnregisterBehaviour(Behaviour* b) {
  auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
  if (it != behaviours_.end()) {
    *it = nullptr;
    ++nullBehaviours_;
  }
}

void Engine::WakePending() {
  std::vector<Ref<Behaviour>> pending;
  pending.swap(pendingWake_);
  for (auto& ref : pending) {
    if (Behaviour* b = ref.get()) b->registered_ = true;
  }
  for (auto& ref : pending) {
    if (Behaviour* b = ref.get()) Refresh(b);
  }
}

void Engine::Refresh(Behaviour* b) {
  if (!b->registered_) return;
  GameObject* o = b->gameObject();
  if (o->activeInHierarchy() && !b->awoken_) {
    b->awoken_ = true;
    b->Awake();
  }
  const bool active = o->activeInHierarchy();
  const bool want = active && b->enabled_;
  if (want && !b->effective_) {
    b->effective_ = true;
    if (!b->started_) pendingStart_.emplace_back(b);
    b->OnEnable();
  } else if (!want && b->effective_) {
    b->effective_ = false;
    b->OnDisable();
  }
  if (!active) b->DestroyTasks();
}

void Engine::RefreshTree(GameObject* object) {
  std::vector<Ref<Behaviour>> behaviours;
  CollectBehaviours(*object, behaviours);
  for (auto& ref : behaviours) {
    if (Behaviour* b = ref.get()) Refresh(b);
  }
}

void Engine::DestroyTaskFrame(Task::Handle h) {
  if (resumeDepth_ > 0) {
    // The frame may be the one running now: make sure nothing resumes it, and free it once the
    // running task has suspended.
    h.promise().alive.reset();
    deferredFrames_.push_back(h);
    return;
  }
  h.destroy();
}

void Engine::LeaveResume() {
  if (--resumeDepth_ > 0) return;
  std::vector<Task::Handle> frames;
  frames.swap(deferredFrames_);
  for (Task::Handle h : frames)
    h.destroy();
}

void Engine::NoteRootFinished(Behaviour* owner) {
  finishedRoots_.emplace_back(owner);
}

// ---- timers --------------------------------------------------------------------------------

void Engine::AddTimer(Behaviour* owner, const std::string& name, double delay, double interval,
                      bool repeat, std::function<void()> fn) {
  timers_.push_back(
      {nextTimerId_++, owner, name, time_ + std::max(0.0, delay), interval, repeat, std::move(fn)});
}

void Engine::CancelTimers(const Behaviour* owner, const std::string* name) {
  std::erase_if(timers_, [&](const Timer& t) {
    return t.owner.get() == owner && (!name || t.name == *name);
  });
}

bool Engine::HasTimer(const Behaviour* owner, const std::string& name) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.owner.get() == owner && t.name == name; });
}

void Engine::FireTimers() {
  std::vector<std::pair<double, std::uint64_t>> due;
  for (auto& t : timers_) {
    if (t.due <= time_) due.emplace_back(t.due, t.id);
  }
  std::sort(due.begin(), due.end());
  for (auto& entry : due) {
    const std::uint64_t id = entry.second;
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](auto& t) { return t.id == id; });
    if (it == timers_.end()) continue;  // cancelled by an earlier timer of this frame
    if (!it->owner) {
      timers_.erase(it);
      continue;
    }
    std::function<void()> fn = it->fn;
    if (it->repeat) {
      it->due = it->interval > 0 ? it->due + it->interval : time_ + 1e-9;
    } else {
      timers_.erase(it);
    }
    fn();
  }
}

// ---- frames --------------------------------------------------------------------------------

void Engine::RunStarts() {
  std::vector<Ref<Behaviour>> pending;
  pending.swap(pendingStart_);
  for (auto& ref : pending) {
    Behaviour* b = ref.get();
    if (!b || b->started_) continue;
    if (!b->effective_) continue;  // queued again when it is next enabled
    b->started_ = true;
    b->Start();
  }
}

void Engine::RunUpdates() {
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->effective_ && b->started_) b->Update();
  }
}

void Engine::EndOfFrame() {
  scheduler_.ResumeEndOfFrame();

  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (it->due <= time_) {
      if (!it->life.expired()) Destroy(it->object);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }

  std::vector<GameObject*> queue;
  queue.swap(destroyQueue_);
  std::vector<std::weak_ptr<char>> lives;
  for (GameObject* o : queue)
    lives.push_back(o->lifeToken());
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (lives[i].expired()) continue;  // went with a parent destroyed just before
    GameObject* o = queue[i];
    TearDown(o);
    if (lives[i].expired()) continue;
    auto& owner = o->parent() ? o->parent()->children_ : o->scene()->roots_;
    std::erase_if(owner, [&](auto& p) { return p.get() == o; });
  }

  if (pendingLoad_ && pendingLoad_->readyFrame <= frameCount_) {
    const int index = pendingLoad_->index;
    pendingLoad_.reset();
    ReplaceScenes(index);
  }

  std::vector<Ref<Behaviour>> finished;
  finished.swap(finishedRoots_);
  for (auto& ref : finished) {
    if (Behaviour* b = ref.get()) b->ReapFinished();
  }

  if (nullBehaviours_ > 0) {
    std::erase(behaviours_, nullptr);
    nullBehaviours_ = 0;
  }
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
  ++frameCount_;
  inFrame_ = true;

  http_->Drive();
  RunStarts();
  RunUpdates();
  scheduler_.ResumeReady();
  FireTimers();
  EndOfFrame();
  inFrame_ = false;
}

void Engine::WaitForNetwork() {
  if (options_.simulatedClock) {
    const bool nothingElse =
        !scheduler_.HasWorkNow() && pendingStart_.empty() && !pendingLoad_ && destroyQueue_.empty();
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

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    WaitForNetwork();
    Frame();
  }
}

bool Engine::RunUntil(const std::function<bool()>& condition, double wallSeconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(wallSeconds));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    WaitForNetwork();
    Frame();
  }
  return true;
}

bool Engine::RunSeconds(double seconds, double wallSeconds) {
  const double target = time_ + seconds - 1e-9;
  return RunUntil([&] { return time_ >= target; }, wallSeconds);
}

bool Engine::Idle(double horizon) const {
  if (http_->pending() > 0 || scheduler_.HasWorkNow() || scheduler_.HasTimedWithin(horizon) ||
      !pendingStart_.empty() || pendingLoad_ || !destroyQueue_.empty()) {
    return false;
  }
  const double limit = time_ + horizon;
  for (auto& t : timers_) {
    if (t.owner && t.due <= limit) return false;
  }
  for (auto& d : delayedDestroys_) {
    if (!d.life.expired() && d.due <= limit) return false;
  }
  return true;
}

bool Engine::RunUntilIdle(double horizon, double wallSeconds) {
  return RunUntil([&] { return Idle(horizon); }, wallSeconds);
}

}  // namespace engine
