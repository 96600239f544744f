#pragma once
// PerRun<T>: a class-wide object of the kit (settings assets, game data) that belongs to one game.
// It is made on first use while an engine is current and kept in that engine's state
// (game_state.h), so a new engine (a test, another player of a swarm) never sees another's.

#include <functional>
#include <memory>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::engine {

template <class T>
class PerRun {
 public:
  constexpr PerRun() = default;
  PerRun(const PerRun&) = delete;
  PerRun& operator=(const PerRun&) = delete;

  // The object of the current engine; make() builds it when there is none yet. While make() gives
  // none, every call tries again. nullptr without a current engine.
  T* Get(const std::function<std::unique_ptr<T>()>& make) const {
    engine::Engine* current = engine::Engine::Current();
    if (!current) return nullptr;
    if (T* kept = current->state().Find<T>(this)) return kept;
    std::unique_ptr<T> made = make();
    if (!made) return nullptr;
    // make() may have reached this same object (a settings file that reads itself): keep the first.
    if (T* kept = current->state().Find<T>(this)) return kept;
    return current->state().Keep(this, std::move(made));
  }
};

}  // namespace fpsclient::engine
