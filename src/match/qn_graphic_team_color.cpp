/*
 * Applies the team look on enable. A widget set beforehand is used as it is; otherwise the
 * object's own Graphic is looked up and, once found, kept.
 */
#include "fpsclient/match/qn_graphic_team_color.h"

#include "fpsclient/match/upper_case.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

void qn_GraphicTeamColor::OnEnable() {
  if (!graphic) graphic = gameObject()->GetComponent<engine::Graphic>();
  if (applyColor && graphic) graphic->color = kit::GetTeamColor(team, 0);
  if (!applyTeamName) return;
  auto* text = gameObject()->GetComponent<engine::Text>();
  if (!text) return;
  text->text = toUpper ? UpperCase(kit::GetTeamName(team)) : kit::GetTeamName(team);
}

}  // namespace fpsclient
