#pragma once
// Scene management: the build list, loading by name or index (replacing the loaded scenes at the
// end of a frame, or a frame later in the background), the scene of objects kept across loads,
// and finding objects in the loaded scenes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fpsclient/platform/engine/scene.h"

namespace fpsclient::engine {

class Engine;
class Lifecycle;

// Which scene a load asked for, by name or by build index.
using SceneRequest = std::variant<std::string, int>;

class SceneManager {
 public:
  SceneManager(Engine& engine, Lifecycle& lifecycle);
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  ~SceneManager();

  void SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  // An unknown name or index is logged as an error and returns false.
  bool Load(const SceneRequest& scene);
  bool LoadAsync(const SceneRequest& scene);
  std::optional<SceneRequest> lastRequest() const { return lastRequest_; }
  bool loadPending() const { return pendingLoad_.has_value(); }
  // The pending load replaces the loaded scenes at the end of that frame.
  bool LoadDueIn(long frame) const { return pendingLoad_ && pendingLoad_->readyFrame <= frame; }
  // Replaces the loaded scenes when the pending load is due in this frame.
  void ApplyPendingLoad();

  Scene* activeScene() const { return scenes_.empty() ? nullptr : scenes_.back().get(); }
  std::vector<Scene*> loadedScenes() const;  // the active scene, then the one kept across loads
  void DontDestroyOnLoad(GameObject* object);
  // A root object of the active scene (an empty one is made if none is loaded).
  GameObject* CreateObject(std::string name);

  GameObject* Find(std::string_view path) const;
  // Visits objects depth first until visit returns true.
  void ForEachObject(const std::function<bool(GameObject&)>& visit) const;

 private:
  struct PendingLoad {
    int index;
    long readyFrame;
  };

  std::optional<int> Resolve(const SceneRequest& scene) const;
  void TearDownLoaded();
  void Replace(int index);

  Engine& engine_;
  Lifecycle& lifecycle_;
  std::vector<SceneEntry> buildList_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes; the active one last
  std::unique_ptr<Scene> persistent_;           // objects kept across scene loads
  std::optional<PendingLoad> pendingLoad_;
  std::optional<SceneRequest> lastRequest_;
};

}  // namespace fpsclient::engine
