#pragma once
// Named timers: delayed and repeating calls, each owned by a behaviour and dropped with it. Due
// timers fire in order of due time, once per frame at most; a repeating timer with an interval of
// 0 or less fires every frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/lifetime.h"

namespace fpsclient::engine {

class Behaviour;

class Timers {
 public:
  explicit Timers(const double& gameTime) : time_(gameTime) {}

  void Add(Behaviour* owner, const std::string& name, double delay, double interval, bool repeat,
           std::function<void()> fn);
  // Cancels the owner's timers of that name, or all of them when name is null.
  void Cancel(const Behaviour* owner, const std::string* name);
  bool Has(const Behaviour* owner, const std::string& name) const;
  // Fires every timer that is due now.
  void Fire();
  // A timer of a living owner is due at or before that game time.
  bool DueBy(double limit) const;

 private:
  struct Timer {
    std::uint64_t id;
    Ref<Behaviour> owner;
    std::string name;
    double due;
    double interval;
    bool repeat;
    std::function<void()> fn;
  };

  const double& time_;
  std::vector<Timer> timers_;
  std::uint64_t nextId_ = 1;
};

}  // namespace fpsclient::engine
