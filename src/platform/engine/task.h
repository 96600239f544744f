#pragma once
// Tasks: C++20 coroutines resumed by the engine once per frame.
//
// Calling a coroutine that returns Task runs it at once up to its first suspension. A behaviour
// takes ownership with StartCoroutine(); the task is then dropped without resuming (its locals are
// destroyed) when that behaviour's object is destroyed or deactivated, or when it is stopped by
// handle. A task may also be awaited by another task (co_await Inner()), which owns it.
//
// A task belongs to the engine of the behaviour that starts it (or of the task that awaits it), and
// its waits go to that engine's scheduler. A wait the task reached before it knew its engine (the
// first one, reached while it was being called) is handed over when it is started or awaited.
//
// Awaitables, all used as `co_await engine::NextFrame();` inside a Task:
//   NextFrame()         resumes in the next frame's task step
//   WaitSeconds(s)      resumes once s seconds of game time have passed (s <= 0: next frame)
//   EndOfFrame()        resumes at the end of the current frame
//   WaitUntil(pred)     resumes in the first task step at which pred() holds
//   co_await request->Send()   (http_client.h) resumes in the frame after the exchange completed
//   co_await task       resumes when the awaited task has finished

#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "fpsclient/platform/engine/lifetime.h"
#include "fpsclient/platform/engine/scheduler.h"
#include "fpsclient/platform/engine/waiter.h"

namespace fpsclient::engine {

class Behaviour;
class Engine;

namespace detail {

// Tells the engine that a behaviour's task has finished, so its frame is freed at the end of frame.
void NotifyRootFinished(Behaviour* owner);
Scheduler& SchedulerOf(Engine& engine);

struct TaskPromise {
  std::coroutine_handle<> continuation;
  Behaviour* owner = nullptr;  // set for a task owned by a behaviour (a root task)
  bool rootFinished = false;
  Lifetime life;
  Engine* engine = nullptr;              // known once started or awaited by a task that knows it
  std::function<void(Engine&)> unbound;  // the wait reached before the engine was known
  TaskPromise* awaiting = nullptr;       // the task this one waits for, bound along with it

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

// Gives the task (and the tasks it waits for) its engine, handing over a wait it is suspended on.
void Bind(TaskPromise& task, Engine& engine);

// Suspends the task on a wait of its engine: at once when the engine is known, else once bound.
// `wait` is called as wait(Engine&, Waiter); it is kept only while the engine is not known.
template <class P, class Wait>
void WaitOn(std::coroutine_handle<P> h, Wait wait) {
  static_assert(std::is_base_of_v<TaskPromise, P>, "the engine's awaitables are for Tasks");
  TaskPromise& p = h.promise();
  Waiter waiter{h, p.life.watch()};
  if (p.engine) {
    wait(*p.engine, std::move(waiter));
    return;
  }
  p.unbound = [wait = std::move(wait), waiter = std::move(waiter)](Engine& e) mutable {
    wait(e, std::move(waiter));
  };
}

}  // namespace detail

class [[nodiscard]] Task {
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

  struct Awaiter {
    Handle inner;
    detail::TaskPromise* outer = nullptr;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      static_assert(std::is_base_of_v<detail::TaskPromise, P>, "a Task is awaited by a Task");
      outer = &h.promise();
      inner.promise().continuation = h;
      outer->awaiting = &inner.promise();
      if (outer->engine) detail::Bind(inner.promise(), *outer->engine);
    }
    void await_resume() noexcept {
      if (outer) outer->awaiting = nullptr;
    }
  };
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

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

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::WaitOn(
        h, [](Engine& e, detail::Waiter w) { detail::SchedulerOf(e).AddNextFrame(std::move(w)); });
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::WaitOn(
        h, [](Engine& e, detail::Waiter w) { detail::SchedulerOf(e).AddEndOfFrame(std::move(w)); });
  }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::WaitOn(h, [s = seconds](Engine& e, detail::Waiter w) {
      detail::SchedulerOf(e).AddTimed(std::move(w), s);
    });
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::WaitOn(h, [p = std::move(predicate)](Engine& e, detail::Waiter w) mutable {
      detail::SchedulerOf(e).AddCondition(std::move(w), std::move(p));
    });
  }
  void await_resume() const noexcept {}
};

}  // namespace fpsclient::engine
