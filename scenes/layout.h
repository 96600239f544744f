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

// Where the widgets sit, in the reference pixels of the screen (portrait 1080x1920 unless a
// scene says landscape; x right, y down). Every helper below gives its widget a size that reads
// on a phone; a scene places it with Place, or a layout group places it.
constexpr float kMargin = 60;        // from the screen's sides
constexpr float kWidth = 960;        // a widget across the screen inside the margins
constexpr float kLabelHeight = 70;   // a line of text
constexpr float kFieldHeight = 120;  // a text field
constexpr float kButtonHeight = 130;
constexpr float kGap = 28;         // between widgets of a column
constexpr float kBarHeight = 300;  // the lobby's profile bar, above its windows
constexpr int kTitleFontSize = 64;
constexpr int kSmallFontSize = 32;

// Stretched over the parent, inset by the amounts from its left, top, right and bottom edges.
engine::RectTransform Inset(float left, float top, float right, float bottom);
inline engine::RectTransform Fill(float inset = 0) {
  return Inset(inset, inset, inset, inset);
}
// A box of the given size whose point at the fractions (ax, ay) of itself sits at the same
// fractions of the parent, moved by (x, y): Box(0, 0, ...) from the top-left corner, Box(1, 1,
// ...) from the bottom-right, Box(0.5, 0.5, ...) from the middle.
engine::RectTransform Box(float ax, float ay, float x, float y, float width, float height);
// A band across the parent, inset by the margin on both sides: top at y from the parent's top,
// or, for a negative y, bottom at -y from its bottom.
engine::RectTransform Band(float y, float height, float margin = kMargin);
void Place(engine::GameObject* object, const engine::RectTransform& rect);
inline void Place(engine::Component* widget, const engine::RectTransform& rect) {
  Place(widget->gameObject(), rect);
}
// Only the size, for a child a layout group places.
void Size(engine::GameObject* object, float width, float height);

// A layout group on the object placing its children in a column (as wide as its inside), a row
// (as high as its inside) or a grid of cells.
engine::LayoutGroup* Column(engine::GameObject* object, float padding, float spacing = kGap,
                            engine::TextAnchor align = engine::TextAnchor::UpperCenter);
engine::LayoutGroup* Row(engine::GameObject* object, float padding, float spacing = kGap,
                         engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
engine::LayoutGroup* Grid(engine::GameObject* object, engine::Vector2 cell, int columns,
                          float spacing = kGap, float padding = 0);

// Makes the scene's root the screen: a canvas of the screen's order, made for the screen.
engine::Canvas* Screen(engine::GameObject* root,
                       engine::Vector2 resolution = engine::kPortraitScreen);
// A heading: a larger line of text, centred.
engine::Text* Title(engine::GameObject* parent, const std::string& name, const std::string& text);
// A text's look: its size in reference pixels and where it sits in its rectangle.
engine::Text* Style(engine::Text* text, int fontSize,
                    engine::TextAnchor align = engine::Text::kDefaultAlignment);
engine::Image* Picture(engine::GameObject* parent, const std::string& name,
                       const std::string& sprite);

// Draws the object (and what it holds) at the order; a blocking one, while shown, takes every tap
// meant for what is drawn below it.
engine::Canvas* Layer(engine::GameObject* object, int order, bool blocksRaycasts);
// A panel that, while shown, covers what is drawn below it: a popup, a window, a busy indicator.
engine::GameObject* Popup(engine::GameObject* parent, const std::string& name, int order,
                          bool shown = false);

// A panel stretched over its parent (a popup too); the scene places it otherwise where it is not.
engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, bool shown);
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text);
// A field that says what to type into it while it is empty.
engine::InputField* Field(
    engine::GameObject* parent, const std::string& name, const std::string& placeholder,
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
