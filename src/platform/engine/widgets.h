#pragma once
// Widgets: plain data components with no drawing. A screen is driven through them the way a
// person drives it: reading texts and visibility, typing into fields, pressing buttons.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/subscription.h"

namespace engine {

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

class Canvas : public Component {
 public:
  bool enabled = true;
};

class Text : public Component {
 public:
  std::string text;
  Color color;
};

class InputField : public Component {
 public:
  std::string text;
  bool interactable = true;
  enum class ContentType { Standard, IntegerNumber, Password, EmailAddress };
  ContentType contentType = ContentType::Standard;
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

class Image : public Component {
 public:
  std::string sprite;
  Color color;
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

// Lays out its children; the rectangle's size is set by whoever fills it.
class LayoutGroup : public Component {
 public:
  enum class Axis { Vertical, Horizontal };
  Axis axis = Axis::Vertical;
  float spacing = 0;
};

class Animator : public Component {
 public:
  // Plays a state on a layer; the state's length is looked up in stateLengths.
  void Play(const std::string& state, int layer = 0) { currentStates[layer] = state; }
  std::string CurrentState(int layer = 0) const;
  float CurrentStateLength(int layer = 0) const;
  std::map<int, std::string> currentStates;
  std::map<std::string, float> stateLengths;
};

struct AudioClip {
  std::string name;
  float length = 0;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool isPlaying = false;
  void Play() { isPlaying = clip != nullptr; }
  void Stop() { isPlaying = false; }
};

struct Texture {
  std::string name;
};

class Material : public Component {
 public:
  std::map<std::string, std::shared_ptr<Texture>> textures;
  Color color;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
};

}  // namespace engine
