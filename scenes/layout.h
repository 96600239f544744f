#pragma once
// Small helpers for laying out the scenes' widgets: each widget on an object of its own name.

#include <functional>
#include <string>

#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::layout {

// The scenes' drawing orders (canvas sort orders), from the screen up. A player touches only the
// topmost of what is shown: a window covers the screen, a message the window it was shown from,
// a loading popup everything a second request could be started from.
constexpr int kScreen = 0;
constexpr int kWindow = 10;   // windows and dialogs opened over a screen
constexpr int kBar = 15;      // a bar that stays usable over the windows it opens
constexpr int kMessage = 20;  // messages with their OK button, shown over windows
constexpr int kLoading = 30;  // busy indicators while a request waits
constexpr int kAlert = 40;    // what must be answered even over a loading popup
constexpr int kFinal = 50;    // a screen that ends the player's input (a ban, an outdated game)
constexpr int kFade = 60;     // a fade over everything that takes no taps

// Draws the object (and what it holds) at the order; a blocking one, while shown, takes every tap
// meant for what is drawn below it.
engine::Canvas* Layer(engine::GameObject* object, int order, bool blocksRaycasts);
// A panel that, while shown, covers what is drawn below it: a popup, a window, a busy indicator.
engine::GameObject* Popup(engine::GameObject* parent, const std::string& name, int order,
                          bool shown = false);

engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, bool shown);
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text);
engine::InputField* Field(
    engine::GameObject* parent, const std::string& name,
    engine::InputField::ContentType type = engine::InputField::ContentType::Standard);
engine::Button* Button(engine::GameObject* parent, const std::string& name,
                       const std::string& label, std::function<void()> onClick);
engine::Toggle* Toggle(engine::GameObject* parent, const std::string& name,
                       const std::string& label);

// The busy indicator's picture, a spinner, on an object of that name under the parent.
engine::Image* Spinner(engine::GameObject* parent, const std::string& name);

// A button that calls target's operation while target lives.
template <class T, class F>
engine::Button* Bind(engine::GameObject* parent, const std::string& name, const std::string& label,
                     T* target, F operation) {
  engine::Ref<T> ref = target;
  return Button(parent, name, label, [ref, operation] {
    if (T* t = ref.get()) operation(*t);
  });
}

}  // namespace fpsclient::layout
