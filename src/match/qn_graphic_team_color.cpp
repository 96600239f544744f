#include "match/qn_graphic_team_color.h"

#include "match/upper_case.h"
#include "platform/engine/game_object.h"
#include "platform/engine/widgets.h"

void qn_GraphicTeamColor::OnEnable() {
  if (!graphic) graphic = gameObject()->GetComponent<engine::Graphic>();
  if (applyColor && graphic) graphic->color = kit::GetTeamColor(team, 0);
  if (!applyTeamName) return;
  auto* text = gameObject()->GetComponent<engine::Text>();
  if (!text) return;
  text->text = toUpper ? UpperCase(kit::GetTeamName(team)) : kit::GetTeamName(team);
}
