#pragma once
// qn_VessaLoadingWindow: the loading window of the login screen's start sequence and sign-in.
// Main thread only.

#include <string>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class qn_VessaLoadingWindow : public engine::Behaviour {
 public:
  // The stored window, or the first in the loaded scenes (inactive ones included); may be none.
  static qn_VessaLoadingWindow* Instance();

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Text> middleText;

  void SetActive(bool active);
  void SetText(const std::string& text);
  // Whether content is active in the scene.
  bool isShowing() const;

 private:
  static inline engine::PerGame<engine::Ref<qn_VessaLoadingWindow>> instance_;  // each game's own
};

}  // namespace fpsclient
