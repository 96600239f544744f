#pragma once
// MatchDetails: one row of the main menu's match list. The session manager fills its five texts
// from one entry of the match history.

#include "platform/engine/behaviour.h"
#include "platform/engine/widgets.h"

class MatchDetails : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> winIndicatorText;
  engine::Ref<engine::Text> vsIndicatorText;
  engine::Ref<engine::Text> winAmountText;
  engine::Ref<engine::Text> entryFeeText;
  engine::Ref<engine::Text> playedOnText;
};
