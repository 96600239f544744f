#pragma once
// GameObject: a named node of a scene with a transform, a rectangle, components and children.
// Active in the hierarchy = itself and every parent active. Objects are owned by their parent or
// their scene; Engine::Destroy removes one at the end of the frame. Hold one with a Ref
// (lifetime.h) to notice when it has been destroyed.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/lifetime.h"
#include "fpsclient/platform/engine/math.h"

namespace fpsclient::engine {

class Scene;
class Behaviour;
class Engine;

class GameObject {
 public:
  GameObject(std::string name, Scene* scene, GameObject* parent);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  std::string tag = "Untagged";
  Transform transform;
  RectTransform rect;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);

  GameObject* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  // The engine whose scene holds the object.
  Engine* engine() const;
  std::size_t childCount() const { return children_.size(); }
  GameObject* GetChild(std::size_t i) const { return children_.at(i).get(); }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

  // A new active child. Inside a scene build or Engine::Instantiate its behaviours wake when the
  // build ends; otherwise at once.
  GameObject* AddChild(std::string childName);
  // Moves the object, with its components and children, under another parent (nullptr: a root of
  // the parent's scene, or of its own). Refused, returning false, when the new parent is the object
  // itself or one of its descendants. Behaviours see OnEnable/OnDisable if that changes whether
  // the object is active in the hierarchy.
  bool SetParent(GameObject* newParent);

  // Adds a component; a behaviour added to a live active object wakes at once.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_) {
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // A descendant by path: names separated by "/", where "#N" is the N-th child (from 0).
  GameObject* Find(std::string_view path) const;
  // The path of names from the scene root, for messages.
  std::string Path() const;

  bool pendingDestroy() const { return pendingDestroy_; }
  // Expires when the object is destroyed.
  LifeWatch lifeToken() const { return life_.watch(); }

 private:
  friend class Lifecycle;
  friend class SceneManager;
  void Attach(std::unique_ptr<Component> c);
  void MoveToScene(Scene* scene);

  Lifetime life_;
  bool active_ = true;
  bool pendingDestroy_ = false;
  Scene* scene_;
  GameObject* parent_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

// For an object a screen may leave unset: nothing to change.
inline void SetActive(const Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace fpsclient::engine
