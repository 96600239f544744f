#pragma once
// Component: anything attached to a GameObject (behaviours and widgets). Hold one with a Ref
// (lifetime.h) to notice when it has been destroyed.

#include <string>

#include "fpsclient/platform/engine/lifetime.h"

namespace fpsclient::engine {

class GameObject;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return gameObject_; }
  const std::string& name() const;
  // Expires when the component is destroyed.
  LifeWatch lifeToken() const { return life_.watch(); }

 private:
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  Lifetime life_;
};

}  // namespace fpsclient::engine
