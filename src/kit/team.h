#pragma once
// The kit's teams: the team enumeration, each team's colour and display name.

#include <string>

#include "fpsclient/platform/engine/math.h"

namespace fpsclient::kit {

enum class Team { None = 0, Team1 = 1, Team2 = 2, All = 3 };

// The kit's colour of Team1 or Team2, white for any other value. An alpha above 0 replaces the
// colour's own alpha; 0 keeps it.
engine::Color GetTeamColor(Team team, float alpha = 0);

// The name the screens show for a team.
std::string GetTeamName(Team team);

}  // namespace fpsclient::kit
