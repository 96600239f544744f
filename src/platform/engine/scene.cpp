/*
 * Creates root objects, which the scene owns, and finds objects by path, trying the roots before
 * anything deeper.
 */
#include "fpsclient/platform/engine/scene.h"

#include <functional>

namespace fpsclient::engine {

GameObject* Scene::CreateObject(std::string objectName) {
  roots_.push_back(std::make_unique<GameObject>(std::move(objectName), this, nullptr));
  return roots_.back().get();
}

GameObject* Scene::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (auto& root : roots_) {
    // The first root of that name settles the search: if "canvas/panel" finds a root "canvas"
    // without a "panel", no other "canvas" is tried.
    if (root->name == first) return rest.empty() ? root.get() : root->Find(rest);
  }
  // Not a root: the first object of that name anywhere in the scene.
  std::function<GameObject*(GameObject&)> search = [&](GameObject& o) -> GameObject* {
    for (auto& child : o.children()) {
      if (child->name == first) {
        GameObject* found = rest.empty() ? child.get() : child->Find(rest);
        if (found) return found;
      }
      // Below the roots, a name match whose remaining path fails does not end the search; it goes
      // on into the child's own subtree, then its siblings.
      if (GameObject* found = search(*child)) return found;
    }
    return nullptr;
  };
  for (auto& root : roots_) {
    if (GameObject* found = search(*root)) return found;
  }
  return nullptr;
}

}  // namespace fpsclient::engine
