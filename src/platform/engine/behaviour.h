#pragma once
// Behaviour: the base of game code attached to objects. The engine calls the lifecycle steps:
//   Awake      once, when the object is first active in the hierarchy
//   OnEnable   whenever the behaviour becomes enabled and active in the hierarchy
//   Start      once, in the frame after it was first enabled, before its first Update
//   Update     every frame while enabled and active
//   OnDisable  whenever it stops being enabled and active (also before OnDestroy)
//   OnDestroy  when its object is destroyed
// Tasks started here and named timers belong to the behaviour: they are dropped without running
// when its object is destroyed, and tasks also when the object is deactivated.

#include <functional>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/task.h"

namespace fpsclient::engine {

class Collider;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  // Takes ownership of a task that has been called (and so has run to its first suspension).
  TaskHandle StartCoroutine(Task task);
  void StopCoroutine(const TaskHandle& handle);

  // Named timers in game seconds. A repeating timer with an interval of 0 or less fires once a
  // frame.
  void Invoke(const std::string& name, double delay, std::function<void()> fn);
  void InvokeRepeating(const std::string& name, double delay, double interval,
                       std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  bool IsInvoking(const std::string& name) const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base's stands for a class that has none: after its first, the engine no longer calls a
  // behaviour whose Update is this one, so an override never calls it.
  virtual void Update();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 public:
  virtual void OnTriggerEnter(Collider& /*other*/) {}

 private:
  friend class Lifecycle;
  friend void detail::NotifyRootFinished(Behaviour* owner);

  void DestroyTasks();  // drops every owned task without resuming it
  void DropFrame(Task::Handle h);
  void ReapFinished();

  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool effective_ = false;  // OnEnable ran and OnDisable has not
  bool registered_ = false;
  std::vector<Task::Handle> tasks_;
};

}  // namespace fpsclient::engine
