/*
 * Carries behaviours from registration to removal: waking them queues their Start, RunStarts makes
 * them eligible for RunUpdates, and RunDestroys tears objects down before freeing them. Callbacks
 * may add, disable or destroy behaviours, so the pending queues are swapped into locals and hold
 * weak Refs. Slots in behaviours_ are set to null instead of erased, which keeps the indexes
 * steady until Reap compacts the list.
 */
#include "fpsclient/platform/engine/lifecycle.h"

#include <algorithm>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/scene.h"
#include "fpsclient/platform/engine/timers.h"

namespace fpsclient::engine {
namespace {

void CollectBehaviours(GameObject& o, std::vector<Ref<Behaviour>>& out) {
  for (auto& c : o.components()) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
  }
  for (auto& child : o.children())
    CollectBehaviours(*child, out);
}

}  // namespace

Lifecycle::~Lifecycle() {
  for (Task::Handle h : deferredFrames_)
    h.destroy();
}

void Lifecycle::Register(Behaviour* b) {
  behaviours_.push_back(b);
  pendingWake_.emplace_back(b);
  if (!constructing_) WakePending();
}

void Lifecycle::Unregister(Behaviour* b) {
  auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
  if (it != behaviours_.end()) {
    *it = nullptr;
    ++nullBehaviours_;
  }
}

void Lifecycle::WakePending() {
  std::vector<Ref<Behaviour>> pending;
  pending.swap(pendingWake_);
  for (auto& ref : pending) {
    // The whole batch is marked before the first Awake runs: Refresh ignores unregistered
    // behaviours, so an Awake that changes another object of the batch would otherwise not reach
    // it.
    if (Behaviour* b = ref.get()) b->registered_ = true;
  }
  for (auto& ref : pending) {
    if (Behaviour* b = ref.get()) Refresh(b);
  }
}

void Lifecycle::Refresh(Behaviour* b) {
  if (!b->registered_) return;
  GameObject* o = b->gameObject();
  if (o->activeInHierarchy() && !b->awoken_) {
    b->awoken_ = true;
    b->Awake();
  }
  // Read again because Awake may have switched the object off.
  const bool active = o->activeInHierarchy();
  const bool want = active && b->enabled_;
  if (want && !b->effective_) {
    // Set before the callback, so a nested Refresh from OnEnable does not enable it a second time.
    b->effective_ = true;
    // Can queue a behaviour twice if it is toggled before its Start; RunStarts skips the second
    // entry by started_.
    if (!b->started_) pendingStart_.emplace_back(b);
    b->OnEnable();
  } else if (!want && b->effective_) {
    b->effective_ = false;
    b->OnDisable();
  }
  if (!active) b->DestroyTasks();
}

void Lifecycle::RefreshTree(GameObject* object) {
  std::vector<Ref<Behaviour>> behaviours;
  CollectBehaviours(*object, behaviours);
  for (auto& ref : behaviours) {
    if (Behaviour* b = ref.get()) Refresh(b);
  }
}

void Lifecycle::RunStarts() {
  std::vector<Ref<Behaviour>> pending;
  pending.swap(pendingStart_);
  for (auto& ref : pending) {
    Behaviour* b = ref.get();
    if (!b || b->started_) continue;
    if (!b->effective_) continue;  // queued again when it is next enabled
    b->started_ = true;
    b->Start();
  }
}

void Lifecycle::RunUpdates() {
  // Fixed up front: with 3 slots, a behaviour registered during the loop lands at index 3 and
  // waits for the next run.
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->effective_ || !b->started_) continue;
    updatingAt_ = i;
    b->Update();
  }
  updatingAt_ = static_cast<std::size_t>(-1);
}

void Lifecycle::NoUpdate(Behaviour* b) {
  // Only as RunUpdates calls b: a call from anywhere else changes nothing.
  if (updatingAt_ >= behaviours_.size() || behaviours_[updatingAt_] != b) return;
  behaviours_[updatingAt_] = nullptr;
  ++nullBehaviours_;
}

void Lifecycle::Destroy(GameObject* object, double delay) {
  if (!object) return;
  if (delay > 0) {
    // At time 10 a delay of 2.5 gives due 12.5; the first RunDestroys at or after that time moves
    // it to the queue.
    delayedDestroys_.push_back({time_ + delay, object});
    return;
  }
  if (object->pendingDestroy_) return;
  object->pendingDestroy_ = true;
  destroyQueue_.push_back(object);
}

void Lifecycle::RunDestroys() {
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (it->due <= time_) {
      if (GameObject* o = it->object.get()) Destroy(o, 0);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }

  std::vector<Ref<GameObject>> queue;
  // Destroys requested by the callbacks below land in the emptied queue and wait for the next
  // RunDestroys.
  queue.swap(destroyQueue_);
  for (const Ref<GameObject>& ref : queue) {
    GameObject* o = ref.get();
    if (!o) continue;  // went with a parent destroyed just before, or with its scene
    TearDown(o);
    // The callbacks may have taken the object away with its scene; o must not be touched then.
    if (!ref) continue;
    auto& owner = o->parent() ? o->parent()->children_ : o->scene()->roots_;
    std::erase_if(owner, [&](auto& p) { return p.get() == o; });
  }
}

void Lifecycle::TearDown(GameObject* object) {
  std::vector<Ref<Behaviour>> behaviours;
  CollectBehaviours(*object, behaviours);
  for (auto& ref : behaviours) {
    Behaviour* b = ref.get();
    if (!b) continue;
    if (b->effective_) {
      b->effective_ = false;
      b->OnDisable();
    }
    // A behaviour whose object was never active got no Awake, so it gets no OnDestroy either.
    if (b->awoken_) b->OnDestroy();
    b->DestroyTasks();
    timers_.Cancel(b, nullptr);
    b->registered_ = false;
  }
}

void Lifecycle::Reap() {
  std::vector<Ref<Behaviour>> finished;
  finished.swap(finishedRoots_);
  for (auto& ref : finished) {
    if (Behaviour* b = ref.get()) b->ReapFinished();
  }
  if (nullBehaviours_ > 0) {
    // Shifts the slots, so it must not run inside RunUpdates, which walks them by index.
    std::erase(behaviours_, nullptr);
    nullBehaviours_ = 0;
  }
}

void Lifecycle::DestroyTaskFrame(Task::Handle h) {
  if (resumeDepth_ > 0) {
    // The frame may be the one running now: make sure nothing resumes it, and free it once the
    // running task has suspended.
    h.promise().life.End();
    deferredFrames_.push_back(h);
    return;
  }
  h.destroy();
}

void Lifecycle::LeaveResume() {
  // With nested resumes, going from 2 to 1 returns here; the outermost one frees the frames, when
  // no task is running.
  if (--resumeDepth_ > 0) return;
  std::vector<Task::Handle> frames;
  frames.swap(deferredFrames_);
  for (Task::Handle h : frames)
    h.destroy();
}

void Lifecycle::NoteRootFinished(Behaviour* owner) {
  finishedRoots_.emplace_back(owner);
}

bool Lifecycle::DestroyDueBy(double limit) const {
  return std::any_of(delayedDestroys_.begin(), delayedDestroys_.end(),
                     [&](const DelayedDestroy& d) { return d.object && d.due <= limit; });
}

}  // namespace fpsclient::engine
