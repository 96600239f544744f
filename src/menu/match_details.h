#pragma once
// MatchDetails: one row of the main menu's match list. The session manager fills its five texts
// from one entry of the match history.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class MatchDetails : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> winIndicatorText;
  engine::Ref<engine::Text> vsIndicatorText;
  engine::Ref<engine::Text> winAmountText;
  engine::Ref<engine::Text> entryFeeText;
  engine::Ref<engine::Text> playedOnText;
};

}  // namespace fpsclient
