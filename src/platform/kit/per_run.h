#pragma once
// PerRun<T>: a class-wide object of the kit (settings assets, game data) that belongs to one run of
// the engine. It is made on first use while an engine runs and dropped when that engine ends, so a
// new engine (a test, a second run in one process) never sees the state of an earlier one.

#include <functional>
#include <memory>

#include "platform/engine/engine.h"

namespace kit {

template <class T>
class PerRun {
 public:
  // The object of the running engine; make() builds it when there is none yet. While make() gives
  // none, every call tries again. nullptr without a running engine.
  T* Get(const std::function<std::unique_ptr<T>()>& make) {
    engine::Engine* current = engine::Engine::Current();
    if (!current) return nullptr;
    if (engine_ != current || token_.expired()) {
      value_.reset();
      engine_ = current;
    }
    if (!value_) {
      value_ = make();
      if (value_) {
        // The engine keeps no per-run storage of its own; a sink on its log lives exactly as long
        // as the engine does, and so marks the run even if a later engine reuses the address.
        auto token = std::make_shared<RunToken>();
        current->log().AddSink(token);
        token_ = token;
      }
    }
    return value_.get();
  }

 private:
  struct RunToken : engine::LogSink {
    void Write(const engine::LogEntry&) override {}
  };

  engine::Engine* engine_ = nullptr;
  std::weak_ptr<RunToken> token_;
  std::unique_ptr<T> value_;
};

}  // namespace kit
