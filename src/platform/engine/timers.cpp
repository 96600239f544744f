/*
 * Keeps timers in a vector and runs those due by a game clock read through a reference. Fire lists
 * the due ones first, then finds each again by id, because a callback may add or cancel timers
 * meanwhile.
 */
#include "fpsclient/platform/engine/timers.h"

#include <algorithm>

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient::engine {

void Timers::Add(Behaviour* owner, const std::string& name, double delay, double interval,
                 bool repeat, std::function<void()> fn) {
  timers_.push_back(
      {nextId_++, owner, name, time_ + std::max(0.0, delay), interval, repeat, std::move(fn)});
}

void Timers::Cancel(const Behaviour* owner, const std::string* name) {
  std::erase_if(timers_, [&](const Timer& t) {
    return t.owner.get() == owner && (!name || t.name == *name);
  });
}

bool Timers::Has(const Behaviour* owner, const std::string& name) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.owner.get() == owner && t.name == name; });
}

void Timers::Fire() {
  std::vector<std::pair<double, std::uint64_t>> due;
  for (auto& t : timers_) {
    if (t.due <= time_) due.emplace_back(t.due, t.id);
  }
  // Timers with equal due times fire in the order they were added, by id.
  std::sort(due.begin(), due.end());
  for (auto& entry : due) {
    const std::uint64_t id = entry.second;
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](auto& t) { return t.id == id; });
    if (it == timers_.end()) continue;  // cancelled by an earlier timer of this frame
    if (!it->owner) {
      timers_.erase(it);
      continue;
    }
    // Copied before the call, since the erase below or an Add inside fn could destroy or move the
    // stored one.
    std::function<void()> fn = it->fn;
    if (it->repeat) {
      // Counts from the old due time, so delays do not add up: due 1.0, interval 0.5, fired at
      // 1.2, next due 1.5.
      it->due = it->interval > 0 ? it->due + it->interval : time_ + 1e-9;
    } else {
      timers_.erase(it);
    }
    fn();
  }
}

bool Timers::DueBy(double limit) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.owner && t.due <= limit; });
}

}  // namespace fpsclient::engine
