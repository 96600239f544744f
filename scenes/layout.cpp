#include "fpsclient/scenes/layout.h"

namespace fpsclient::layout {

engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, bool shown) {
  engine::GameObject* panel = parent->AddChild(name);
  panel->SetActive(shown);
  return panel;
}

engine::Canvas* Layer(engine::GameObject* object, int order, bool blocksRaycasts) {
  auto* canvas = object->AddComponent<engine::Canvas>();
  canvas->sortingOrder = order;
  canvas->blocksRaycasts = blocksRaycasts;
  return canvas;
}

engine::GameObject* Popup(engine::GameObject* parent, const std::string& name, int order,
                          bool shown) {
  engine::GameObject* popup = Panel(parent, name, shown);
  Layer(popup, order, /*blocksRaycasts=*/true);
  return popup;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text) {
  auto* widget = parent->AddChild(name)->AddComponent<engine::Text>();
  widget->text = text;
  return widget;
}

engine::InputField* Field(engine::GameObject* parent, const std::string& name,
                          engine::InputField::ContentType type) {
  auto* field = parent->AddChild(name)->AddComponent<engine::InputField>();
  field->contentType = type;
  return field;
}

engine::Button* Button(engine::GameObject* parent, const std::string& name,
                       const std::string& label, std::function<void()> onClick) {
  engine::GameObject* object = parent->AddChild(name);
  object->AddComponent<engine::Text>()->text = label;
  auto* button = object->AddComponent<engine::Button>();
  button->onClick.AddPersistentListener(std::move(onClick));
  return button;
}

engine::Toggle* Toggle(engine::GameObject* parent, const std::string& name,
                       const std::string& label) {
  engine::GameObject* object = parent->AddChild(name);
  object->AddComponent<engine::Text>()->text = label;
  return object->AddComponent<engine::Toggle>();
}

engine::Image* Spinner(engine::GameObject* parent, const std::string& name) {
  auto* image = parent->AddChild(name)->AddComponent<engine::Image>();
  image->sprite = "loading_icon";
  return image;
}

}  // namespace fpsclient::layout
