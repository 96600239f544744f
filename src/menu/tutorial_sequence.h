#pragma once
// TutorialSequence: the tutorial scene's course. After `duration` seconds of game time the
// tutorial is done: it stores a non-zero "TutorialComplete" and loads the main menu again.

#include <string>

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient {

class TutorialSequence : public engine::Behaviour {
 public:
  static constexpr const char* kSettingKey = "TutorialComplete";

  double duration = 3;
  std::string nextScene = "MainMenu";

 protected:
  void Start() override;

 private:
  engine::Task Run();
};

}  // namespace fpsclient
