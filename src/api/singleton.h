#pragma once
// Singleton<T>: one shared instance of a manager, found in the loaded scenes and cached. It never
// creates, destroys or keeps alive an object; when the cached one is destroyed, the next Instance
// finds the new one, if any.

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

template <class T>
class Singleton : public engine::Behaviour {
 public:
  static T* Instance() {
    if (T* live = instance.get()) return live;
    engine::Engine* e = engine::Engine::Current();
    instance = e ? e->FindObjectOfType<T>() : nullptr;
    return instance.get();
  }

 private:
  static inline engine::Ref<T> instance;
};

}  // namespace fpsclient
