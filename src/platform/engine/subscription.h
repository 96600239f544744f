#pragma once
// A registered listener (an event's, the log's sinks) that removes itself when destroyed. It may
// outlive what it listens to: once the source is gone there is nothing left to remove.

#include <functional>
#include <utility>

#include "fpsclient/platform/engine/lifetime.h"

namespace fpsclient::engine {

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(LifeWatch source, std::function<void()> remove)
      : source_(std::move(source)), remove_(std::move(remove)) {}
  Subscription(Subscription&& o) noexcept
      : source_(std::move(o.source_)), remove_(std::exchange(o.remove_, {})) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      source_ = std::move(o.source_);
      remove_ = std::exchange(o.remove_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Removes the listener now.
  void Reset() {
    if (remove_ && !source_.expired()) remove_();
    remove_ = {};
  }

 private:
  LifeWatch source_;
  std::function<void()> remove_;
};

}  // namespace fpsclient::engine
