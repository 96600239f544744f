#pragma once
// A loaded scene: its root objects. Scenes are built by functions from the build list.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient::engine {

class Engine;

class Scene {
 public:
  Scene(std::string name, int buildIndex, Engine* engine)
      : name_(std::move(name)), buildIndex_(buildIndex), engine_(engine) {}

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine* engine() const { return engine_; }

  GameObject* CreateObject(std::string objectName);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // A root object's descendant by path ("canvas/panel/#2/text"); the first segment names a root
  // object, or any object of the scene when no root has that name.
  GameObject* Find(std::string_view path) const;

 private:
  friend class SceneManager;
  friend class Lifecycle;
  friend class GameObject;
  std::string name_;
  int buildIndex_;
  Engine* engine_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// One scene of the game's build list: its index is its position in the list.
struct SceneEntry {
  std::string name;
  std::function<void(Scene&)> build;
};

}  // namespace fpsclient::engine
