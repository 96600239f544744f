/*
 * Holds the loaded scenes and a persistent one, and replaces the loaded ones in two steps. Load
 * and LoadAsync only record an index and the frame it is due; ApplyPendingLoad later tears down
 * the old objects, frees their scenes and builds the new one. Objects moved by DontDestroyOnLoad
 * belong to the persistent scene, which a replacement leaves alone. Searches go through the loaded
 * scenes first and the persistent one last.
 */
#include "fpsclient/platform/engine/scene_manager.h"

#include <algorithm>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/lifecycle.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient::engine {
namespace {

bool Visit(GameObject& o, const std::function<bool(GameObject&)>& visit) {
  // An object comes before its children; a true result passes up through the recursion and ends
  // the whole walk.
  if (visit(o)) return true;
  for (auto& child : o.children()) {
    if (Visit(*child, visit)) return true;
  }
  return false;
}

std::string Describe(const SceneRequest& scene) {
  if (auto* index = std::get_if<int>(&scene)) return "with build index " + std::to_string(*index);
  return "'" + std::get<std::string>(scene) + "'";
}

}  // namespace

SceneManager::SceneManager(Engine& engine, Lifecycle& lifecycle)
    : engine_(engine),
      lifecycle_(lifecycle),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1, &engine)) {}

SceneManager::~SceneManager() {
  // All teardown runs while every scene still exists; only then are the objects freed, the
  // persistent ones last.
  TearDownLoaded();
  for (auto& root : persistent_->roots_)
    lifecycle_.TearDown(root.get());
  scenes_.clear();
  persistent_.reset();
}

std::optional<int> SceneManager::Resolve(const SceneRequest& scene) const {
  if (auto* index = std::get_if<int>(&scene)) {
    if (*index >= 0 && *index < static_cast<int>(buildList_.size())) return *index;
    return std::nullopt;
  }
  const auto& name = std::get<std::string>(scene);
  // When two entries share a name, the first one is loaded.
  for (std::size_t i = 0; i < buildList_.size(); ++i) {
    if (buildList_[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool SceneManager::Load(const SceneRequest& scene) {
  auto index = Resolve(scene);
  if (!index) {
    engine_.log().Write(
        LogLevel::Error,
        "Scene " + Describe(scene) + " couldn't be loaded because it is not in the build list");
    return false;
  }
  // A refused request has returned by now and leaves an earlier pending load in place; an accepted
  // one replaces it.
  lastRequest_ = scene;
  // Outside a frame, the load belongs to the coming one.
  pendingLoad_ = PendingLoad{*index, engine_.frameCount() + (engine_.inFrame() ? 0 : 1)};
  return true;
}

bool SceneManager::LoadAsync(const SceneRequest& scene) {
  if (!Load(scene)) return false;
  // Asked for between frames at count 10, Load is due in frame 11 and LoadAsync in 12; during
  // frame 10 they are due in 10 and 11.
  pendingLoad_->readyFrame += 1;
  return true;
}

void SceneManager::ApplyPendingLoad() {
  if (!pendingLoad_ || pendingLoad_->readyFrame > engine_.frameCount()) return;
  const int index = pendingLoad_->index;
  // Cleared before the replacement, so a load requested during teardown or by the build function
  // stays pending.
  pendingLoad_.reset();
  Replace(index);
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
    out.push_back(it->get());
  out.push_back(persistent_.get());
  return out;
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
  while (object->parent())
    object = object->parent();
  Scene* from = object->scene();
  if (!from || from == persistent_.get()) return;
  auto it = std::find_if(from->roots_.begin(), from->roots_.end(),
                         [&](auto& r) { return r.get() == object; });
  if (it == from->roots_.end()) return;
  // The two scenes differ here, so growing the persistent list leaves the iterator valid for
  // erasing the emptied slot.
  persistent_->roots_.push_back(std::move(*it));
  from->roots_.erase(it);
  object->MoveToScene(persistent_.get());
}

void SceneManager::TearDownLoaded() {
  for (auto& scene : scenes_) {
    for (auto& root : scene->roots_)
      lifecycle_.TearDown(root.get());
  }
}

void SceneManager::Replace(int index) {
  TearDownLoaded();
  scenes_.clear();
  auto scene = std::make_unique<Scene>(buildList_[index].name, index, &engine_);
  Scene* raw = scene.get();
  // Listed before it is built, so the manager's CreateObject and Find already reach it from the
  // build function.
  scenes_.push_back(std::move(scene));
  Lifecycle::BuildScope building(lifecycle_);
  buildList_[index].build(*raw);
}

GameObject* SceneManager::CreateObject(std::string name) {
  if (scenes_.empty()) scenes_.push_back(std::make_unique<Scene>("Untitled", -1, &engine_));
  return scenes_.back()->CreateObject(std::move(name));
}

void SceneManager::ForEachObject(const std::function<bool(GameObject&)>& visit) const {
  // The loops run over each scene's own list of roots, so visit must not add or remove root
  // objects.
  for (Scene* scene : loadedScenes()) {
    for (auto& root : scene->roots()) {
      if (Visit(*root, visit)) return;
    }
  }
}

GameObject* SceneManager::Find(std::string_view path) const {
  for (Scene* scene : loadedScenes()) {
    if (GameObject* o = scene->Find(path)) return o;
  }
  return nullptr;
}

}  // namespace fpsclient::engine
