// The "Match" scene: a small match against bots with the match presentation's widgets.

#include <memory>

#include "fpsclient/kit/bot_manager.h"
#include "fpsclient/kit/first_person_controller.h"
#include "fpsclient/kit/health.h"
#include "fpsclient/kit/match_manager.h"
#include "fpsclient/kit/match_screen.h"
#include "fpsclient/kit/object_pool.h"
#include "fpsclient/kit/team.h"
#include "fpsclient/match/decal_destroyer.h"
#include "fpsclient/match/qn_animator_reload_event.h"
#include "fpsclient/match/qn_audio_fader.h"
#include "fpsclient/match/qn_fp_arms_material.h"
#include "fpsclient/match/qn_game_texts.h"
#include "fpsclient/match/qn_graphic_team_color.h"
#include "fpsclient/match/qn_jump_platform.h"
#include "fpsclient/match/qn_kill_cam_ui.h"
#include "fpsclient/platform/engine/collider.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

namespace {

constexpr kit::Team kPlayerTeam = kit::Team::Team1;

std::shared_ptr<engine::AudioClip> Clip(const char* name, float length) {
  return std::make_shared<engine::AudioClip>(engine::AudioClip{name, length});
}
std::shared_ptr<engine::Texture> Picture(const char* name) {
  return std::make_shared<engine::Texture>(engine::Texture{name});
}

// The kit's third-person animation of the local player, as far as the reload event goes: it
// listens while enabled.
class ThirdPersonAnimation : public engine::Behaviour {
 protected:
  void OnEnable() override {
    subscription_ = qn_AnimatorReloadEvent::OnTPReload.AddListener(
        [](bool started, engine::Animator& animator, const engine::AnimatorStateInfo& state) {
          engine::Debug::Log(animator.name() + (started ? " reload started (" : " reload ended (") +
                             state.name + ")");
        });
  }
  void OnDisable() override { subscription_.Reset(); }

 private:
  engine::Subscription subscription_;
};

void Decal(engine::GameObject* parent, bool shown) {
  engine::GameObject* decal = layout::Panel(parent, "Decal", shown);
  decal->AddComponent<DecalDestroyer>();
}

void BuildPlayer(engine::Scene& scene, kit::MatchManager* match) {
  engine::GameObject* player = scene.CreateObject("Player");
  player->tag = "Player";
  player->AddComponent<kit::FirstPersonController>();
  player->AddComponent<kit::PlayerHealth>();
  player->AddComponent<engine::Collider>();
  match->AddActor("Player", true, player);

  engine::GameObject* animated = player->AddChild("PlayerAnimator");
  auto* animator = animated->AddComponent<engine::Animator>();
  animator->stateLengths = {{"Idle", 1.0f}, {"Reload", 2.0f}};
  animator->AddStateBehaviour<qn_AnimatorReloadEvent>("Reload");
  animated->AddComponent<ThirdPersonAnimation>();

  // The arms' material and the asset that gives it the local player's team texture.
  auto arms = std::make_shared<engine::Material>("fp_arms");
  player->AddChild("FPArms")->AddComponent<engine::Renderer>()->material = arms;
  qn_FPArmsMaterial asset;
  asset.ArmsMaterials = {{arms, Picture("arms_delta"), Picture("arms_reaper")}};
  asset.SelectTeamMaterial(kPlayerTeam);
}

void BuildKillCam(engine::GameObject* canvas, kit::MatchScreen* screen) {
  // Over the match: who killed the player, with what, and whom the camera follows.
  engine::GameObject* panel = layout::Panel(canvas, "KillCam", false);
  auto line = [&](const char* name, float y, int fontSize) {
    engine::Text* text = layout::Label(panel, name, "");
    layout::Place(text, layout::Box(0.5f, 0, 0, y, 1200, 90));
    return layout::Style(text, fontSize, engine::TextAnchor::MiddleCenter);
  };
  qn_KillCamUI::Widgets widgets;
  widgets.KillerNameText = line("KillerNameText", 200, layout::kTitleFontSize);
  widgets.KillerHealthText = line("KillerHealthText", 300, engine::Text::kDefaultFontSize);
  widgets.GunNameText = line("GunNameText", 400, 48);
  widgets.GunImage = layout::Picture(panel, "GunImage", "");
  layout::Place(widgets.GunImage.get(), layout::Box(0.5f, 0, 0, 500, 480, 240));
  auto* killCam = panel->AddComponent<qn_KillCamUI>(widgets);
  killCam->KillCamSpectatingText =
      line("KillCamSpectatingText", 820, engine::Text::kDefaultFontSize);
  screen->killCamPanel = panel;
  screen->onKillCam.AddPersistentListener(
      [camera = engine::Ref<qn_KillCamUI>(killCam)](const std::string& killer, int gunID) {
        if (camera) camera->Show(killer, gunID);
      });
}

// The two teams' names in the top corners.
void TeamLabel(engine::GameObject* canvas, const char* name, kit::Team team) {
  engine::GameObject* object = canvas->AddChild(name);
  const bool left = team == kit::Team::Team1;
  layout::Place(object, layout::Box(left ? 0 : 1, 0, left ? 40 : -40, 30, 600, 90));
  layout::Style(object->AddComponent<engine::Text>(), 52,
                left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight);
  auto* widget = object->AddComponent<qn_GraphicTeamColor>();
  widget->team = team;
  widget->applyTeamName = true;
}

}  // namespace

void BuildMatchScene(engine::Scene& scene) {
  engine::GameObject* manager = scene.CreateObject("MatchManager");
  auto* match = manager->AddComponent<kit::MatchManager>();
  auto* screen = manager->AddComponent<kit::MatchScreen>();

  engine::GameObject* pool = scene.CreateObject("ObjectPool");
  pool->AddComponent<kit::ObjectPool>();
  Decal(pool, false);
  Decal(pool, false);
  Decal(scene.CreateObject("Decals"), true);

  BuildPlayer(scene, match);

  engine::GameObject* botsObject = scene.CreateObject("Bots");
  auto* bots = botsObject->AddComponent<kit::BotManager>();
  const auto& names = qn_GameTexts::Get().RandomNames;
  bots->names.assign(names.begin(), names.end());
  for (int i = 0; i < 3; ++i)
    bots->SpawnBot();
  // The practice bot that meets every newcomer.
  bots->SpawnBot("Bot")->GetComponent<kit::BotHealth>()->health = 63.8f;

  engine::GameObject* pad = scene.CreateObject("JumpPad");
  pad->transform.localPosition = {0, 0, 12};
  pad->AddComponent<engine::Collider>()->isTrigger = true;
  pad->AddComponent<qn_JumpPlatform>(Clip("jump_pad", 0.6f))->JumpForce = 14;

  engine::GameObject* music = scene.CreateObject("MatchMusic");
  auto* source = music->AddComponent<engine::AudioSource>();
  source->clip = Clip("match_theme", 95);
  source->loop = true;
  music->AddComponent<qn_AudioFader>();

  // The match is played with the phone held sideways.
  engine::GameObject* canvas = scene.CreateObject("MatchCanvas");
  layout::Screen(canvas, engine::kLandscapeScreen);
  TeamLabel(canvas, "Team1Label", kit::Team::Team1);
  TeamLabel(canvas, "Team2Label", kit::Team::Team2);
  BuildKillCam(canvas, screen);
}

}  // namespace fpsclient
