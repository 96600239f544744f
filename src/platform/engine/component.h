#pragma once
// Component: anything attached to a GameObject (behaviours and widgets). Ref<T> is a reference
// that notices when its component has been destroyed.

#include <memory>
#include <string>

namespace engine {

class GameObject;
class Engine;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return gameObject_; }
  const std::string& name() const;

 private:
  friend class GameObject;
  template <class T>
  friend class Ref;
  GameObject* gameObject_ = nullptr;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

// Holds a component without keeping it alive; reads as empty once the component is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : ptr_(p) {  // NOLINT: implicit, like a pointer
    if (p) life_ = static_cast<const Component*>(p)->life_;
  }
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace engine
