#pragma once
// Where suspended tasks wait until the engine resumes them. One per engine; main thread only.

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "fpsclient/platform/engine/waiter.h"

namespace fpsclient::engine {

class Engine;

class Scheduler {
 public:
  Scheduler(Engine& engine, const double* gameTime) : engine_(engine), time_(gameTime) {}

  void AddNextFrame(detail::Waiter w) { nextFrame_.push_back(std::move(w)); }
  void AddEndOfFrame(detail::Waiter w) { endOfFrame_.push_back(std::move(w)); }
  void AddTimed(detail::Waiter w, double seconds);
  void AddCondition(detail::Waiter w, std::function<bool()> predicate);
  // A waiter whose event has happened (an exchange finished): resumed in this frame's task step.
  void AddReady(detail::Waiter w) { ready_.push_back(std::move(w)); }

  // The frame's task step: next-frame waiters of the previous frame, finished exchanges, elapsed
  // waits and met conditions, in that order. Waiters added while it runs wait for the next frame.
  void ResumeReady();
  // The end-of-frame step.
  void ResumeEndOfFrame();

  // Something resumes in the next task step: a waiter that is due, or a condition that holds.
  bool HasWorkNow() const;
  bool HasTimedWithin(double seconds) const;  // a timed wait ends within that much game time

 private:
  void Resume(const detail::Waiter& w);

  struct Timed {
    double due;
    std::uint64_t order;
    detail::Waiter waiter;
    bool operator>(const Timed& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  struct Condition {
    detail::Waiter waiter;
    std::function<bool()> predicate;
  };

  Engine& engine_;
  const double* time_;
  std::uint64_t order_ = 0;
  std::vector<detail::Waiter> nextFrame_, ready_, endOfFrame_;
  std::priority_queue<Timed, std::vector<Timed>, std::greater<>> timed_;
  std::vector<Condition> conditions_;
};

}  // namespace fpsclient::engine
