#include "platform/engine/task.h"

#include "platform/engine/engine.h"

namespace engine::detail {

Scheduler& SchedulerOf(Engine& engine) {
  return engine.scheduler();
}

void Bind(TaskPromise& task, Engine& engine) {
  for (TaskPromise* p = &task; p && !p->engine; p = p->awaiting) {
    p->engine = &engine;
    if (auto wait = std::exchange(p->unbound, {})) wait(engine);
  }
}

}  // namespace engine::detail
