/*
 * Parks suspended tasks in one queue per kind of wait and resumes them from the frame's two steps.
 * Each queue, or the due part of the timed one, is taken out before its waiters run, so a task
 * that waits again in the same queue is not resumed twice in one pass.
 */
#include "fpsclient/platform/engine/scheduler.h"

#include <algorithm>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::engine {

void Scheduler::AddTimed(detail::Waiter w, double seconds) {
  if (seconds <= 0) {
    AddNextFrame(std::move(w));
    return;
  }
  // The running number breaks ties: waits due at the same time resume in the order they were
  // added.
  timed_.push(Timed{*time_ + seconds, order_++, std::move(w)});
}

void Scheduler::AddCondition(detail::Waiter w, std::function<bool()> predicate) {
  conditions_.push_back({std::move(w), std::move(predicate)});
}

void Scheduler::Resume(const detail::Waiter& w) {
  // A waiter whose owner is gone is dropped, since its handle must not be resumed.
  if (w.alive.expired()) return;
  engine_.lifecycle_.EnterResume();
  w.handle.resume();
  engine_.lifecycle_.LeaveResume();
}

void Scheduler::ResumeReady() {
  std::vector<detail::Waiter> batch;
  batch.swap(nextFrame_);
  for (auto& w : batch)
    Resume(w);

  batch.clear();
  batch.swap(ready_);
  for (auto& w : batch)
    Resume(w);

  std::vector<detail::Waiter> due;
  while (!timed_.empty() && timed_.top().due <= *time_) {
    due.push_back(timed_.top().waiter);
    timed_.pop();
  }
  for (auto& w : due)
    Resume(w);

  // Conditions are tested once each; one added while resuming waits for the next frame.
  std::vector<Condition> conditions;
  conditions.swap(conditions_);
  for (auto& c : conditions) {
    if (c.waiter.alive.expired()) continue;
    if (c.predicate()) {
      Resume(c.waiter);
    } else {
      // An unmet condition goes back for the next frame; met ones and those of ended tasks are not
      // kept.
      conditions_.push_back(std::move(c));
    }
  }
}

void Scheduler::ResumeEndOfFrame() {
  std::vector<detail::Waiter> batch;
  batch.swap(endOfFrame_);
  for (auto& w : batch)
    Resume(w);
}

bool Scheduler::HasWorkNow() const {
  // Predicates run here and again in ResumeReady, so they must bear being called more than once a
  // frame.
  if (!nextFrame_.empty() || !ready_.empty() || !endOfFrame_.empty()) return true;
  // A task whose condition already holds is as ready as one whose exchange has finished.
  return std::any_of(conditions_.begin(), conditions_.end(),
                     [](const Condition& c) { return !c.waiter.alive.expired() && c.predicate(); });
}

bool Scheduler::HasTimedWithin(double seconds) const {
  // The top is the earliest wait, so it alone decides: at time 10 with 1 second, a wait due at
  // 10.8 counts and one at 11.5 does not.
  return !timed_.empty() && timed_.top().due <= *time_ + seconds;
}

}  // namespace fpsclient::engine
