/*
 * Connects a behaviour to its engine: enabling, coroutines and named timers are passed to the
 * engine's lifecycle and timers. The engine is looked up through the game object at each use, and
 * without one the timer calls do nothing. Coroutine frames belong to tasks_ from StartCoroutine
 * until they are stopped, reaped after finishing or destroyed with the behaviour.
 */
#include "fpsclient/platform/engine/behaviour.h"

#include <algorithm>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::engine {
namespace {

Engine* EngineOf(const Behaviour& b) {
  return b.gameObject() ? b.gameObject()->engine() : nullptr;
}

}  // namespace

namespace detail {
void NotifyRootFinished(Behaviour* owner) {
  if (Engine* e = EngineOf(*owner)) e->lifecycle_.NoteRootFinished(owner);
}
}  // namespace detail

Behaviour::~Behaviour() {
  // Each promise holds a plain pointer to this behaviour, so the frames must go before it does.
  DestroyTasks();
}

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (registered_) {
    if (Engine* e = EngineOf(*this)) {
      Engine::Running running(*e);
      e->lifecycle_.RefreshTree(gameObject());
    }
  }
}

void Behaviour::Update() {
  if (Engine* e = EngineOf(*this)) e->lifecycle_.NoUpdate(this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

// With an engine the lifecycle destroys the frame; without one it is destroyed directly.
void Behaviour::DropFrame(Task::Handle h) {
  if (Engine* e = EngineOf(*this)) {
    e->lifecycle_.DestroyTaskFrame(h);
  } else {
    h.destroy();
  }
}

TaskHandle Behaviour::StartCoroutine(Task task) {
  // Release hands the frame over, so each path below must either destroy it or store it in tasks_.
  Task::Handle h = task.Release();
  if (!h) return {};
  if (h.done()) {
    h.destroy();
    return {};
  }
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    Debug::LogWarning("Coroutine couldn't be started because the game object '" + name() +
                      "' is inactive");
    DropFrame(h);
    return {};
  }
  h.promise().owner = this;
  if (Engine* e = EngineOf(*this)) detail::Bind(h.promise(), *e);
  tasks_.push_back(h);
  return TaskHandle{h.promise().life.watch(), h.address()};
}

void Behaviour::StopCoroutine(const TaskHandle& handle) {
  // Checked before the addresses are compared, because a new coroutine's frame can reuse the
  // address of a destroyed one.
  if (!handle.running()) return;
  auto it = std::find_if(tasks_.begin(), tasks_.end(),
                         [&](const Task::Handle& h) { return h.address() == handle.frame; });
  if (it == tasks_.end()) return;
  Task::Handle h = *it;
  // Taken off the list first, so code that runs while the frame is destroyed cannot find it there.
  tasks_.erase(it);
  DropFrame(h);
}

void Behaviour::DestroyTasks() {
  std::vector<Task::Handle> tasks;
  // The list is emptied before any frame is destroyed, so destructors in a frame that call back
  // into this behaviour cannot disturb the loop.
  tasks.swap(tasks_);
  for (Task::Handle h : tasks)
    DropFrame(h);
}

void Behaviour::ReapFinished() {
  // Destroys frames whose root has finished and drops their handles in the same pass, so no
  // dangling handle stays in tasks_.
  std::erase_if(tasks_, [](Task::Handle h) {
    if (!h.promise().rootFinished) return false;
    h.destroy();
    return true;
  });
}

void Behaviour::Invoke(const std::string& timerName, double delay, std::function<void()> fn) {
  if (Engine* e = EngineOf(*this)) e->timers_.Add(this, timerName, delay, 0, false, std::move(fn));
}

void Behaviour::InvokeRepeating(const std::string& timerName, double delay, double interval,
                                std::function<void()> fn) {
  if (Engine* e = EngineOf(*this)) {
    e->timers_.Add(this, timerName, delay, interval, true, std::move(fn));
  }
}

void Behaviour::CancelInvoke(const std::string& timerName) {
  if (Engine* e = EngineOf(*this)) e->timers_.Cancel(this, &timerName);
}

bool Behaviour::IsInvoking(const std::string& timerName) const {
  Engine* e = EngineOf(*this);
  return e && e->timers_.Has(this, timerName);
}

}  // namespace fpsclient::engine
