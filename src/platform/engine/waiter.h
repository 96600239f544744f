#pragma once
// A suspended coroutine as the scheduler holds it. The weak token belongs to the coroutine's
// frame, so a frame destroyed while it waits is never resumed.

#include <coroutine>
#include <memory>

namespace engine::detail {

using AliveToken = std::shared_ptr<char>;
using WeakAlive = std::weak_ptr<char>;

struct Waiter {
  std::coroutine_handle<> handle;
  WeakAlive alive;
};

}  // namespace engine::detail
