#pragma once
// A suspended coroutine as the scheduler holds it. The watch belongs to the coroutine's frame, so
// a frame destroyed while it waits is never resumed.

#include <coroutine>

#include "fpsclient/platform/engine/lifetime.h"

namespace fpsclient::engine::detail {

struct Waiter {
  std::coroutine_handle<> handle;
  LifeWatch alive;
};

}  // namespace fpsclient::engine::detail
