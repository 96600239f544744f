#pragma once
// The behaviour lifecycle: the registry of behaviours in update order, waking (Awake, OnEnable)
// once an object's build has set every reference, Start before the first Update, the destroy
// queue, and the frames of tasks that must not be freed while they run.

#include <cstddef>
#include <vector>

#include "fpsclient/platform/engine/lifetime.h"
#include "fpsclient/platform/engine/task.h"

namespace fpsclient::engine {

class Behaviour;
class GameObject;
class Timers;

class Lifecycle {
 public:
  Lifecycle(const double& gameTime, Timers& timers) : time_(gameTime), timers_(timers) {}
  Lifecycle(const Lifecycle&) = delete;
  Lifecycle& operator=(const Lifecycle&) = delete;
  ~Lifecycle();

  // Behaviours added while one is open wake when the outermost one closes.
  class BuildScope {
   public:
    explicit BuildScope(Lifecycle& l) : l_(l) { ++l_.constructing_; }
    ~BuildScope() {
      if (--l_.constructing_ == 0) l_.WakePending();
    }

   private:
    Lifecycle& l_;
  };

  void Register(Behaviour* b);
  void Unregister(Behaviour* b);
  // Brings the object's behaviours in line with active-in-hierarchy and their enabled flags.
  void RefreshTree(GameObject* object);

  void RunStarts();
  void RunUpdates();
  // The behaviour's class has no Update of its own (the base's ran): it is not called again.
  void NoUpdate(Behaviour* b);

  // Destroys the object at the end of this frame, or once delay seconds of game time have passed.
  void Destroy(GameObject* object, double delay);
  // The end-of-frame destroys: delayed ones that are due, then the queue.
  void RunDestroys();
  // OnDisable and OnDestroy of the object's behaviours, dropping their tasks and timers.
  void TearDown(GameObject* object);
  // Frees finished tasks and forgets destroyed behaviours.
  void Reap();

  // Marks the running of a task, so a task that destroys itself is freed once it suspends.
  void EnterResume() { ++resumeDepth_; }
  void LeaveResume();
  void DestroyTaskFrame(Task::Handle h);
  void NoteRootFinished(Behaviour* owner);

  // Starts or destroys are waiting for the next frame.
  bool HasWorkNow() const { return !pendingStart_.empty() || !destroyQueue_.empty(); }
  bool DestroyDueBy(double limit) const;

 private:
  struct DelayedDestroy {
    double due;
    Ref<GameObject> object;
  };

  void WakePending();
  void Refresh(Behaviour* b);

  const double& time_;
  Timers& timers_;
  // Update order. Destroyed ones become null, and so do those whose class has no Update, after
  // their first: an idle frame then walks only the few that have per-frame work.
  std::vector<Behaviour*> behaviours_;
  std::size_t nullBehaviours_ = 0;
  std::size_t updatingAt_ = static_cast<std::size_t>(-1);  // RunUpdates' place, while it runs
  std::vector<Ref<Behaviour>> pendingStart_, finishedRoots_;
  std::vector<DelayedDestroy> delayedDestroys_;
  // Refs: an object asked to go may go with its scene first, when a behaviour's OnDestroy asks
  // for it while the scene is replaced.
  std::vector<Ref<GameObject>> destroyQueue_;
  // Those above are read at every frame; these only when objects are made or tasks run.
  std::vector<Ref<Behaviour>> pendingWake_;
  int constructing_ = 0;
  int resumeDepth_ = 0;
  std::vector<Task::Handle> deferredFrames_;
};

}  // namespace fpsclient::engine
