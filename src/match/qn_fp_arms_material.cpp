/*
 * Remembers a material's colour and switches the arms' textures by team.
 */
#include "fpsclient/match/qn_fp_arms_material.h"

namespace fpsclient {

qn_FPArmsMaterial::MaterialColor::MaterialColor(std::shared_ptr<engine::Material> mat) {
  if (!mat) return;
  // The colour is read before the move, which leaves mat empty.
  Color = mat->color();
  Material = std::move(mat);
}

void qn_FPArmsMaterial::SelectTeamMaterial(kit::Team playerTeam) {
  for (TeamMaterial& entry : ArmsMaterials) {
    if (!entry.Material) continue;
    // Changes the shared material itself, so everything that uses it is affected.
    entry.Material->mainTexture =
        playerTeam == kit::Team::Team1 ? entry.Team1Texture : entry.Team2Texture;
  }
}

}  // namespace fpsclient
