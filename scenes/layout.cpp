/*
 * Builds the rectangles, layout groups and widgets that screens are put together from. Inset, Box
 * and Band compute a RectTransform and touch no object, and Place writes such a value onto one.
 * The widget builders add a named child to a parent, give it a size or a stretched rect where they
 * need one, attach components and return a pointer the caller can adjust further. Larger builders
 * stand on smaller ones: Title on Label, Popup on Panel and Layer, and Column, Row and Grid on
 * Group. No state is kept between calls, so the order of calls on one object decides which rect or
 * size it ends up with.
 */
#include "fpsclient/scenes/layout.h"

namespace fpsclient::layout {

// The anchors span the whole parent, so sizeDelta is the difference from the parent's size and is
// negative for an inset. Inset(10, 20, 30, 40) in a 1000 by 2000 parent starts at (10, 20) and
// measures 960 by 1940.
engine::RectTransform Inset(float left, float top, float right, float bottom) {
  engine::RectTransform r;
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.pivot = {0, 0};
  r.anchoredPosition = {left, top};
  r.sizeDelta = {0 - (left + right), 0 - (top + bottom)};  // 0, not -0, when not inset
  return r;
}

// Anchor and pivot are the same point, so an offset of (0, 0) lines the box up with that point of
// the parent: ax = ay = 0.5 centres it, and ax = 1 puts its right edge on the parent's.
engine::RectTransform Box(float ax, float ay, float x, float y, float width, float height) {
  engine::RectTransform r;
  r.anchorMin = r.anchorMax = r.pivot = {ax, ay};
  r.anchoredPosition = {x, y};
  r.sizeDelta = {width, height};
  return r;
}

// The sign of y picks the edge: zero or more hangs the band from the top, below zero stands it on
// the bottom. Band(-20, 100, 30) ends 20 above the parent's bottom and is 60 narrower than the
// parent.
engine::RectTransform Band(float y, float height, float margin) {
  engine::RectTransform r;
  const float edge = y < 0 ? 1.0f : 0.0f;
  r.anchorMin = {0, edge};
  r.anchorMax = {1, edge};
  r.pivot = {0, edge};
  r.anchoredPosition = {margin, y};
  r.sizeDelta = {-2 * margin, height};
  return r;
}

// Replaces the whole rect, so a Size call made earlier on the object is lost.
void Place(engine::GameObject* object, const engine::RectTransform& rect) {
  object->rect = rect;
}

// Leaves anchors, pivot and position alone. On a stretched rect these numbers are added to the
// parent's size instead of being the size itself.
void Size(engine::GameObject* object, float width, float height) {
  object->rect.sizeDelta = {width, height};
}

namespace {

engine::LayoutGroup* Group(engine::GameObject* object, engine::LayoutGroup::Axis axis,
                           float padding, float spacing, engine::TextAnchor align) {
  auto* group = object->AddComponent<engine::LayoutGroup>();
  group->axis = axis;
  group->padding = {padding, padding, padding, padding};
  group->spacing = spacing;
  group->childAlignment = align;
  return group;
}

}  // namespace

engine::LayoutGroup* Column(engine::GameObject* object, float padding, float spacing,
                            engine::TextAnchor align) {
  return Group(object, engine::LayoutGroup::Axis::Vertical, padding, spacing, align);
}

engine::LayoutGroup* Row(engine::GameObject* object, float padding, float spacing,
                         engine::TextAnchor align) {
  return Group(object, engine::LayoutGroup::Axis::Horizontal, padding, spacing, align);
}

// Spacing comes before padding here, the reverse of Column and Row; both are floats, so swapped
// arguments still compile.
engine::LayoutGroup* Grid(engine::GameObject* object, engine::Vector2 cell, int columns,
                          float spacing, float padding) {
  auto* group = Group(object, engine::LayoutGroup::Axis::Grid, padding, spacing,
                      engine::TextAnchor::UpperCenter);
  group->cellSize = cell;
  group->columns = columns;
  return group;
}

engine::Canvas* Screen(engine::GameObject* root, engine::Vector2 resolution) {
  auto* canvas = root->GetComponent<engine::Canvas>();
  // A canvas already on the root is kept and returned, with its settings unchanged.
  if (!canvas) canvas = root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::CanvasScaler>()->referenceResolution = resolution;
  return canvas;
}

engine::Text* Style(engine::Text* text, int fontSize, engine::TextAnchor align) {
  text->fontSize = fontSize;
  text->alignment = align;
  return text;
}

engine::Text* Title(engine::GameObject* parent, const std::string& name, const std::string& text) {
  engine::Text* title = Label(parent, name, text);
  // Must follow Label, which has already set the ordinary label height.
  Size(title->gameObject(), kWidth, 110);
  return Style(title, kTitleFontSize, engine::TextAnchor::MiddleCenter);
}

engine::Image* Picture(engine::GameObject* parent, const std::string& name,
                       const std::string& sprite) {
  engine::GameObject* object = parent->AddChild(name);
  Size(object, 200, 200);
  auto* image = object->AddComponent<engine::Image>();
  image->sprite = sprite;
  return image;
}

// A panel that is not shown is still created, inactive, so it can be filled now and activated
// later.
engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, bool shown) {
  engine::GameObject* panel = parent->AddChild(name);
  panel->rect = Fill();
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
  popup->AddComponent<engine::LayoutElement>();  // over its parent's column, not in it
  return popup;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text) {
  engine::GameObject* object = parent->AddChild(name);
  Size(object, kWidth, kLabelHeight);
  auto* widget = object->AddComponent<engine::Text>();
  widget->text = text;
  return widget;
}

engine::InputField* Field(engine::GameObject* parent, const std::string& name,
                          const std::string& placeholder, engine::InputField::ContentType type) {
  engine::GameObject* object = parent->AddChild(name);
  Size(object, kWidth, kFieldHeight);
  auto* field = object->AddComponent<engine::InputField>();
  field->contentType = type;
  field->placeholder = placeholder;
  return field;
}

// The label is a Text on the button's own object, not on a child. Whatever onClick captures by
// reference or pointer must live as long as the button can be pressed.
engine::Button* Button(engine::GameObject* parent, const std::string& name,
                       const std::string& label, std::function<void()> onClick) {
  engine::GameObject* object = parent->AddChild(name);
  Size(object, kWidth, kButtonHeight);
  object->AddComponent<engine::Text>()->text = label;
  auto* button = object->AddComponent<engine::Button>();
  button->onClick.AddPersistentListener(std::move(onClick));
  return button;
}

engine::Toggle* Toggle(engine::GameObject* parent, const std::string& name,
                       const std::string& label) {
  engine::GameObject* object = parent->AddChild(name);
  Size(object, kWidth, 90);
  object->AddComponent<engine::Text>()->text = label;
  return object->AddComponent<engine::Toggle>();
}

// Sets no size, so the child keeps its default rect until the caller places it.
engine::Image* Spinner(engine::GameObject* parent, const std::string& name) {
  auto* image = parent->AddChild(name)->AddComponent<engine::Image>();
  image->sprite = "loading_icon";
  return image;
}

}  // namespace fpsclient::layout
