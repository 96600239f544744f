#pragma once
// Navigation: the start-up scene's sequence. About two seconds after the scene starts it gives the
// ads service the data-protection consent and loads the scene at position 1 of the build list.

#include "fpsclient/platform/engine/behaviour.h"

namespace fpsclient {

class Navigation : public engine::Behaviour {
 protected:
  void Start() override;

 private:
  engine::Task LoadSceneSecuence();
};

}  // namespace fpsclient
