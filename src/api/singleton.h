#pragma once
// Singleton<T>: one shared instance of a manager, found in the loaded scenes and cached for the
// game that asks (the current engine's). It never creates, destroys or keeps alive an object; when
// the cached one is destroyed, the next Instance finds the new one, if any.

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

template <class T>
class Singleton : public engine::Behaviour {
 public:
  static T* Instance() {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return nullptr;
    engine::Ref<T>& instance = e->state().Get<engine::Ref<T>>(&key);
    if (T* live = instance.get()) return live;
    instance = e->FindObjectOfType<T>();
    return instance.get();
  }

 private:
  static inline const char key = 0;  // the cache's key in each game's state
};

}  // namespace fpsclient
