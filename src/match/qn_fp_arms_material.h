#pragma once
// qn_FPArmsMaterial: the settings asset of the first-person arms' materials, with a texture per
// team for each. The kit calls SelectTeamMaterial when the local player is set up. Main thread
// only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fpsclient/kit/team.h"
#include "fpsclient/platform/engine/material.h"

namespace fpsclient {

class qn_FPArmsMaterial {
 public:
  struct TeamMaterial {
    std::shared_ptr<engine::Material> Material;
    std::shared_ptr<engine::Texture> Team1Texture;
    std::shared_ptr<engine::Texture> Team2Texture;
  };

  // A material's colour as it was when remembered (the kit's spawn effect restores it).
  struct MaterialColor {
    // mat missing: both stay empty.
    explicit MaterialColor(std::shared_ptr<engine::Material> mat);
    std::shared_ptr<engine::Material> Material;
    std::optional<engine::Color> Color;
  };

  std::string materialColorPropertyName = "_Color";
  std::vector<TeamMaterial> ArmsMaterials;

  // Team1 takes each material's Team1Texture; any other team (Team2, None, All) its Team2Texture.
  // Entries without a material are skipped.
  void SelectTeamMaterial(kit::Team playerTeam);
};

}  // namespace fpsclient
