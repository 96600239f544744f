/*
 * Gives a task and the chain of tasks it awaits their engine, handing over waits parked before the
 * engine was known.
 */
#include "fpsclient/platform/engine/task.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::engine::detail {

Scheduler& SchedulerOf(Engine& engine) {
  return engine.scheduler();
}

void Bind(TaskPromise& task, Engine& engine) {
  for (TaskPromise* p = &task; p && !p->engine; p = p->awaiting) {
    p->engine = &engine;
    if (auto wait = std::exchange(p->unbound, {})) wait(engine);
  }
}

}  // namespace fpsclient::engine::detail
