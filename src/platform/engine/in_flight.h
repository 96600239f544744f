#pragma once
// InFlight: marks a member of a component for as long as a scope lasts, typically a task across
// its co_await of a request: a flag is set, a counter goes up by one. The mark is undone when the
// scope ends, however it ends: at its end, at an early co_return, or when the task is dropped
// with its object or stopped by handle, so a dropped request cannot leave its flag set for good.
// Main thread only.
//
//   const engine::InFlight saving(this, &qn_DataBase::isSavingData);
//
// A flag is cleared at the end (not put back as it was): test it before marking. The component is
// held weakly; if it is gone when the scope ends, nothing is touched.

#include <type_traits>

#include "fpsclient/platform/engine/component.h"

namespace fpsclient::engine {

template <class Owner, class Value>
class InFlight {
  static_assert(std::is_integral_v<Value>, "a flag or a counter");

 public:
  InFlight(Owner* owner, Value Owner::*member) : owner_(owner), member_(member) {
    if constexpr (std::is_same_v<Value, bool>) {
      owner->*member_ = true;
    } else {
      ++(owner->*member_);
    }
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  ~InFlight() {
    Owner* owner = owner_.get();
    if (!owner || kept_) return;
    if constexpr (std::is_same_v<Value, bool>) {
      owner->*member_ = false;
    } else {
      --(owner->*member_);
    }
  }

  // Leaves the mark in place when the scope ends, for a path that must keep further requests out.
  void Keep() { kept_ = true; }

 private:
  Ref<Owner> owner_;
  Value Owner::*member_;
  bool kept_ = false;
};

}  // namespace fpsclient::engine
