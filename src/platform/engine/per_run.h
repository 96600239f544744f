#pragma once
// PerRun<T>: a class-wide object of the kit (settings assets, game data) that belongs to one run of
// the engine. It is made on first use while an engine runs and dropped when another engine runs, so
// a new engine (a test, a second run in one process) never sees the state of an earlier one.

#include <cstdint>
#include <functional>
#include <memory>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::engine {

template <class T>
class PerRun {
 public:
  // The object of the running engine; make() builds it when there is none yet. While make() gives
  // none, every call tries again. nullptr without a running engine.
  T* Get(const std::function<std::unique_ptr<T>()>& make) {
    engine::Engine* current = engine::Engine::Current();
    if (!current) return nullptr;
    if (run_ != current->runId()) {
      value_.reset();
      run_ = current->runId();
    }
    if (!value_) value_ = make();
    return value_.get();
  }

 private:
  std::uint64_t run_ = 0;
  std::unique_ptr<T> value_;
};

}  // namespace fpsclient::engine
