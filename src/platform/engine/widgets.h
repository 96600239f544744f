#pragma once
// Widgets: plain data components with no drawing. A screen is driven through them the way a
// person drives it: reading texts and visibility, typing into fields, pressing buttons.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/animator.h"
#include "fpsclient/platform/engine/audio_source.h"
#include "fpsclient/platform/engine/collider.h"
#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/graphic.h"
#include "fpsclient/platform/engine/material.h"
#include "fpsclient/platform/engine/math.h"
#include "fpsclient/platform/engine/rect_layout.h"
#include "fpsclient/platform/engine/subscription.h"

namespace fpsclient::engine {

// A list of subscribers; raising it without any does nothing.
template <class... A>
class Event {
 public:
  using Listener = std::function<void(A...)>;
  // A listener for as long as the returned subscription lives.
  Subscription AddListener(Listener l) {
    const int id = nextId_++;
    listeners_.push_back({id, std::move(l)});
    return Subscription(life_.watch(), [this, id] {
      std::erase_if(listeners_, [&](auto& e) { return e.first == id; });
    });
  }
  // A listener for as long as the event itself: the scene's own wiring of a widget.
  void AddPersistentListener(Listener l) { listeners_.push_back({nextId_++, std::move(l)}); }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t count() const { return listeners_.size(); }
  void Invoke(A... args) const {
    auto copy = listeners_;  // a listener may unsubscribe while it runs
    for (auto& [id, l] : copy)
      l(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
  Lifetime life_;
};

// Canvases are drawn in their sort order, lowest first; an object is drawn with the nearest canvas
// at or above it (order 0 without one). A canvas that blocks raycasts is an overlay: while shown
// it takes every tap meant for what is drawn below it (tap_check.h).
class Canvas : public Component {
 public:
  bool enabled = true;
  int sortingOrder = 0;
  bool blocksRaycasts = false;
};

// Drawn dark by default, in fontSize reference pixels, placed in its rectangle as alignment says.
class Text : public Graphic {
 public:
  Text() { color = kDefaultColor; }
  static constexpr Color kDefaultColor{0.196f, 0.196f, 0.196f, 1};
  static constexpr int kDefaultFontSize = 40;
  static constexpr TextAnchor kDefaultAlignment = TextAnchor::MiddleLeft;
  std::string text;
  int fontSize = kDefaultFontSize;
  TextAnchor alignment = kDefaultAlignment;
};

class InputField : public Component {
 public:
  std::string text;
  // Shown greyed while the field is empty: what to type there.
  std::string placeholder;
  bool interactable = true;
  enum class ContentType { Standard, IntegerNumber, Password, EmailAddress };
  ContentType contentType = ContentType::Standard;
  // Raised with the new text when the player edits the field (not when code sets text).
  Event<const std::string&> onValueChanged;
};

class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;
};

class Toggle : public Component {
 public:
  bool isOn = false;
  bool interactable = true;
};

class Image : public Graphic {
 public:
  std::string sprite;
};

class Slider : public Component {
 public:
  float value = 0, minValue = 0, maxValue = 1;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
};

// Clips what it holds to its rectangle; a front lets the player scroll what does not fit.
class RectMask : public Component {};

// For the widgets a screen may leave unset: the empty text, and nothing to change.
inline std::string TextOf(const Ref<InputField>& field) {
  return field ? field->text : std::string();
}
inline void SetText(const Ref<Text>& widget, const std::string& text) {
  if (widget) widget->text = text;
}

}  // namespace fpsclient::engine
