#pragma once
// Tasks: C++20 coroutines resumed by the engine once per frame.
//
// Calling a coroutine that returns Task runs it at once up to its first suspension. A behaviour
// takes ownership with StartCoroutine(); the task is then dropped without resuming (its locals are
// destroyed) when that behaviour's object is destroyed or deactivated, or when it is stopped by
// handle. A task may also be awaited by another task (co_await Inner()), which owns it.
//
// Awaitables, all used as `co_await engine::NextFrame();` inside a Task:
//   NextFrame()         resumes in the next frame's task step
//   WaitSeconds(s)      resumes once s seconds of game time have passed (s <= 0: next frame)
//   EndOfFrame()        resumes at the end of the current frame
//   WaitUntil(pred)     resumes in the first task step at which pred() holds
//   co_await request->Send()   (web_request.h) resumes in the frame after the exchange completed
//   co_await task       resumes when the awaited task has finished

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/scheduler.h"
#include "platform/engine/waiter.h"

namespace engine {

class Behaviour;

namespace detail {

// Tells the engine that a behaviour's task has finished, so its frame is freed at the end of frame.
void NotifyRootFinished(Behaviour* owner);

struct TaskPromise {
  std::coroutine_handle<> continuation;
  Behaviour* owner = nullptr;  // set for a task owned by a behaviour (a root task)
  bool rootFinished = false;
  Lifetime life;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      TaskPromise& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.owner) {
        p.rootFinished = true;
        NotifyRootFinished(p.owner);
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  std::suspend_never initial_suspend() noexcept { return {}; }
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { std::terminate(); }
};

}  // namespace detail

class Task {
 public:
  struct promise_type : detail::TaskPromise {
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Gives up ownership of the coroutine frame (used by the engine for behaviour-owned tasks).
  Handle Release() { return std::exchange(handle_, {}); }

  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle inner;
      bool await_ready() const noexcept { return !inner || inner.done(); }
      void await_suspend(std::coroutine_handle<> outer) noexcept {
        inner.promise().continuation = outer;
      }
      void await_resume() noexcept {}
    };
    return Awaiter{handle_};
  }

 private:
  explicit Task(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// A handle to a task started on a behaviour, for StopCoroutine. Stays safe after the task ends.
struct TaskHandle {
  LifeWatch alive;
  void* frame = nullptr;
  bool running() const { return !alive.expired(); }
};

namespace detail {
// The watch of the frame whose coroutine is being suspended, read by the awaitables.
template <class P>
LifeWatch AliveOf(std::coroutine_handle<P> h) {
  if constexpr (std::is_base_of_v<TaskPromise, P>) {
    return h.promise().life.watch();
  } else {
    return {};
  }
}
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
  void await_resume() const noexcept {}
};

template <class P>
void NextFrame::await_suspend(std::coroutine_handle<P> h) {
  Scheduler::Current().AddNextFrame({h, detail::AliveOf(h)});
}
template <class P>
void EndOfFrame::await_suspend(std::coroutine_handle<P> h) {
  Scheduler::Current().AddEndOfFrame({h, detail::AliveOf(h)});
}
template <class P>
void WaitSeconds::await_suspend(std::coroutine_handle<P> h) {
  Scheduler::Current().AddTimed({h, detail::AliveOf(h)}, seconds);
}
template <class P>
void WaitUntil::await_suspend(std::coroutine_handle<P> h) {
  Scheduler::Current().AddCondition({h, detail::AliveOf(h)}, std::move(predicate));
}

}  // namespace engine
