#pragma once
// The kit's ranking window; a stand-in that opens and closes its panel. Main thread only.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient::kit {

class RankingWindow : public engine::Behaviour {
 public:
  // The ranking window in the loaded scenes (inactive ones included); nullptr when there is none.
  static RankingWindow* Find();

  engine::Ref<engine::GameObject> Window;
  void Open();
  void Close();
};

}  // namespace fpsclient::kit
