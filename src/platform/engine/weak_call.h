#pragma once
// WeakCall(object, &T::Method): a callback for a member function that may be called after its
// component has gone (a request answered late, a button of a torn-down screen). It calls the
// method while the component lives and does nothing once it has been destroyed.
//
//   controller->SendRequest(request, engine::WeakCall(this, &UIManager::OnAnswer), endPoint);

#include <utility>

#include "fpsclient/platform/engine/component.h"

namespace fpsclient::engine {

template <class T, class... Args>
auto WeakCall(T* object, void (T::*method)(Args...)) {
  return [target = Ref<T>(object), method](Args... args) {
    if (T* live = target.get()) (live->*method)(std::forward<Args>(args)...);
  };
}

}  // namespace fpsclient::engine
