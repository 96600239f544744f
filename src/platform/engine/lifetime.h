#pragma once
// One lifetime token for everything the engine can destroy while others still point at it: game
// objects, components, task frames, event sources. The owner holds a Lifetime; others keep a
// LifeWatch (or a Ref) that reads as expired once the owner is gone or has ended it.

#include <memory>

namespace fpsclient::engine {

class LifeWatch {
 public:
  LifeWatch() = default;
  bool expired() const { return token_.expired(); }

 private:
  friend class Lifetime;
  explicit LifeWatch(std::weak_ptr<char> token) : token_(std::move(token)) {}
  std::weak_ptr<char> token_;
};

class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  LifeWatch watch() const { return LifeWatch(token_); }
  // Expires every watch before the owner goes (a task frame that must never resume again).
  void End() { token_.reset(); }

 private:
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

// Holds an object or component without keeping it alive; reads as empty once it is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : ptr_(p) {  // NOLINT: implicit, like a pointer
    if (p) life_ = p->lifeToken();
  }
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }

 private:
  T* ptr_ = nullptr;
  LifeWatch life_;
};

}  // namespace fpsclient::engine
