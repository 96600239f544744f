/*
 * Builds and maintains the tree of scene nodes, in which a parent, or the scene for a root, owns
 * each object. Changes that can alter whether behaviours run (attaching one, switching an object,
 * moving it) first update the tree, then tell the engine's lifecycle. Objects reach that engine
 * through their scene, so without one the lifecycle calls are skipped.
 */
#include "fpsclient/platform/engine/game_object.h"

#include <algorithm>
#include <charconv>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/scene.h"

namespace fpsclient::engine {

GameObject::GameObject(std::string objectName, Scene* scene, GameObject* parent)
    : name(std::move(objectName)), scene_(scene), parent_(parent) {}

GameObject::~GameObject() {
  // Children first, then components, so a component never outlives what it could reference.
  children_.clear();
  if (Engine* e = engine()) {
    // Behaviours leave the lifecycle before any component is freed, so it keeps no pointer to a
    // dead one.
    for (auto& c : components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) e->lifecycle_.Unregister(b);
    }
  }
  components_.clear();
}

Engine* GameObject::engine() const {
  return scene_ ? scene_->engine() : nullptr;
}

void GameObject::MoveToScene(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_)
    child->MoveToScene(scene);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->active_) return false;
  }
  return true;
}

void GameObject::SetActive(bool value) {
  if (active_ == value) return;
  active_ = value;
  if (Engine* e = engine()) {
    Engine::Running running(*e);
    e->lifecycle_.RefreshTree(this);
  }
}

GameObject* GameObject::AddChild(std::string childName) {
  children_.push_back(std::make_unique<GameObject>(std::move(childName), scene_, this));
  return children_.back().get();
}

bool GameObject::SetParent(GameObject* newParent) {
  // Starting at the new parent itself catches both the object and its descendants, which would
  // otherwise form an ownership cycle.
  for (const GameObject* at = newParent; at; at = at->parent_) {
    if (at == this) return false;
  }
  if (newParent == parent_) return true;
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& o) { return o.get() == this; });
  if (it == from.end()) return false;
  // Ownership is taken out first; erasing the slot while it still held the object would destroy it
  // mid-call.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  Scene* target = newParent ? newParent->scene_ : scene_;
  (newParent ? newParent->children_ : target->roots_).push_back(std::move(self));
  parent_ = newParent;
  MoveToScene(target);
  // Comes after the parent and scene are set, since activity is worked out by walking the parents.
  if (Engine* e = engine()) e->lifecycle_.RefreshTree(this);
  return true;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->gameObject_ = this;
  Component* raw = c.get();
  // Stored before registering, so a behaviour that wakes at once already has its object and is
  // found by GetComponent.
  components_.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(raw)) {
    if (Engine* e = engine()) {
      Engine::Running running(*e);
      e->lifecycle_.Register(b);
    }
  }
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    const std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts are skipped, so "/a//b/" finds the same as "a/b".
    if (part.empty()) continue;
    const GameObject* next = nullptr;
    if (part.front() == '#') {
      std::size_t index = 0;
      auto [end, ec] = std::from_chars(part.data() + 1, part.data() + part.size(), index);
      // The whole rest must be a number in range: "#1" is the second child, while "#" and "#1x"
      // find nothing.
      if (ec == std::errc() && end == part.data() + part.size() && index < at->children_.size()) {
        next = at->children_[index].get();
      }
    } else {
      for (auto& child : at->children_) {
        if (child->name == part) {
          next = child.get();
          break;
        }
      }
    }
    at = next;
  }
  // An empty path gives this object itself.
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name : name;
}

}  // namespace fpsclient::engine
