/*
 * Maps each team to the fixed colour and name that the screens show.
 */
#include "fpsclient/kit/team.h"

namespace fpsclient::kit {

engine::Color GetTeamColor(Team team, float alpha) {
  engine::Color color;
  if (team == Team::Team1) color = {0.29f, 0.56f, 1.0f, 1.0f};
  if (team == Team::Team2) color = {1.0f, 0.33f, 0.25f, 1.0f};
  // A negative alpha is ignored like 0: Team1 stays opaque with -1 and becomes half transparent
  // with 0.5.
  if (alpha > 0) color.a = alpha;
  return color;
}

std::string GetTeamName(Team team) {
  switch (team) {
    case Team::Team1:
      return "Delta";
    case Team::Team2:
      return "Reaper";
    case Team::All:
      return "All";
    case Team::None:
      break;
  }
  return "None";
}

}  // namespace fpsclient::kit
