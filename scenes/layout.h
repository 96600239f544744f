#pragma once
// Small helpers for laying out the scenes' widgets: each widget on an object of its own name.

#include <functional>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/widgets.h"

namespace layout {

engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, bool shown);
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text);
engine::InputField* Field(
    engine::GameObject* parent, const std::string& name,
    engine::InputField::ContentType type = engine::InputField::ContentType::Standard);
engine::Button* Button(engine::GameObject* parent, const std::string& name,
                       const std::string& label, std::function<void()> onClick);
engine::Toggle* Toggle(engine::GameObject* parent, const std::string& name,
                       const std::string& label);

// A button that calls target's operation while target lives.
template <class T, class F>
engine::Button* Bind(engine::GameObject* parent, const std::string& name, const std::string& label,
                     T* target, F operation) {
  engine::Ref<T> ref = target;
  return Button(parent, name, label, [ref, operation] {
    if (T* t = ref.get()) operation(*t);
  });
}

}  // namespace layout
