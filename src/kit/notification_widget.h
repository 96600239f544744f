#pragma once
// The kit's notification widget: a panel with a message that hides itself after a delay.

#include <string>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class NotificationWidget : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> panel;  // shown with the message
  engine::Ref<engine::Text> text;

  // Shows the message; a hide asked for earlier no longer happens.
  void Show(const std::string& message);
  // Hides the panel after delay seconds of game time (0: in this frame's timer step).
  void Hide(float delay);
};

}  // namespace fpsclient::kit
