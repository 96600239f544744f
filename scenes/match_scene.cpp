// The "Match" scene: a small match against bots with the match presentation's widgets.

#include <cmath>
#include <memory>

#include "fpsclient/kit/bot_manager.h"
#include "fpsclient/kit/first_person_controller.h"
#include "fpsclient/kit/game_data.h"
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
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/number_text.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

namespace {

// Read in BuildPlayer alone, to pick the arms' texture. AddActor is given no team there, so a
// change here recolours the arms and does nothing else in this scene.
constexpr kit::Team kPlayerTeam = kit::Team::Team1;

// The clip is just a name and a length; no sound is read here. The shared pointer lets whoever
// plays the clip keep it alive after the scene has been built.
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
  // The event is shared by all animators that carry the state behaviour, and the handler does not
  // compare the animator with its own object, so it logs whichever one reloads. It captures
  // nothing and therefore never touches this component.
  void OnEnable() override {
    subscription_ = qn_AnimatorReloadEvent::OnTPReload->AddListener(
        [](bool started, engine::Animator& animator, const engine::AnimatorStateInfo& state) {
          engine::Debug::Log(animator.name() + (started ? " reload started (" : " reload ended (") +
                             state.name + ")");
        });
  }
  // Pairs with OnEnable: dropping the subscription is what makes a disabled component stop
  // logging.
  void OnDisable() override { subscription_.Reset(); }

 private:
  engine::Subscription subscription_;
};

// What the match shows a player beside the teams: their own health as a bar, every actor's
// health, the kills so far and the music's volume, read from the match once a frame.
class MatchHud : public engine::Behaviour {
 public:
  // Update and Killed test each of these references before use, so a missing widget loses its own
  // part of the display and the rest goes on.
  engine::Ref<engine::Slider> healthBar;
  engine::Ref<engine::Text> healthText;
  engine::Ref<engine::GameObject> roster;
  engine::Ref<engine::Text> killFeed;
  engine::Ref<engine::Slider> musicVolume;
  // Only read, never written: the slider is a meter, and whatever value it holds is overwritten on
  // the next frame.
  engine::Ref<engine::AudioSource> music;

  // Runs once per kill-cam event and appends one line to the feed. A killer "Bot(die)" with a gun
  // named "Rifle" gives "Bot [Rifle] you"; a gun ID that GameData does not know, or no GameData at
  // all, gives "[?]".
  void Killed(const std::string& killer, int gunID) {
    const kit::GameData* data = kit::GameData::Instance();
    const GunInfo* gun = data ? data->GetWeapon(gunID) : nullptr;
    std::string name = killer;
    // With one argument erase cuts from the marker to the end of the string, so anything after
    // "(die)" goes too. A name without the marker stays whole.
    if (auto at = name.find("(die)"); at != std::string::npos) name.erase(at);
    if (!killFeed) return;
    killFeed->text += (killFeed->text.empty() ? "" : "\n") + name + " [" +
                      (gun ? gun->name : std::string("?")) + "] you";
  }

 protected:
  void Update() override {
    const kit::MatchManager* match = kit::MatchManager::Instance();
    // Without a match the whole display stands still, the music meter included.
    if (!match) return;
    for (const kit::MatchActor& actor : match->actors()) {
      engine::GameObject* object = actor.actor();
      // An actor whose object is gone is skipped, so its row, if it had one, keeps the last text
      // written.
      if (!object) continue;
      // An actor with neither health component counts as 0. If an object had both, the bot's value
      // would win, because it is read second.
      float health = 0;
      if (auto* h = object->GetComponent<kit::PlayerHealth>()) health = h->health;
      if (auto* h = object->GetComponent<kit::BotHealth>()) health = h->health;
      // The bar takes the exact value while the texts round down: 63.8 puts 63.8 in the bar and
      // "HEALTH 63" in the label, and anything under 1 reads as 0.
      if (actor.isRealPlayer) {
        if (healthBar) healthBar->value = health;
        if (healthText) healthText->text = "HEALTH " + engine::WholeNumberText(std::floor(health));
      }
      if (!roster) continue;
      // Rows are found by the actor's name and made the first time an actor is seen, so bots added
      // later need no setup. Two actors of the same name would write to the same row, the later
      // one overwriting the earlier.
      engine::GameObject* row = nullptr;
      for (auto& child : roster->children()) {
        if (child->name == actor.name) row = child.get();
      }
      if (!row) row = layout::Label(roster.get(), actor.name, "")->gameObject();
      // The Text is used without a test, which holds because rows are made by layout::Label. Any
      // other object put under the roster must not bear an actor's name unless it has a Text.
      row->GetComponent<engine::Text>()->text =
          actor.name + "  " + engine::WholeNumberText(std::floor(health));
    }
    if (musicVolume && music) musicVolume->value = music->volume;
  }
};

// The destroyer is added whether or not the decal is shown, so parked and visible decals are built
// alike and differ only in their active state.
void Decal(engine::GameObject* parent, bool shown) {
  engine::GameObject* decal = layout::Panel(parent, "Decal", shown);
  decal->AddComponent<DecalDestroyer>();
}

// Needs the match manager to exist already, since the player is registered with it as an actor.
void BuildPlayer(engine::Scene& scene, kit::MatchManager* match) {
  engine::GameObject* player = scene.CreateObject("Player");
  player->tag = "Player";
  player->AddComponent<kit::FirstPersonController>();
  player->AddComponent<kit::PlayerHealth>();
  player->AddComponent<engine::Collider>();
  // This name is also the key and the label of the player's row in the HUD's roster.
  match->AddActor("Player", true, player);

  engine::GameObject* animated = player->AddChild("PlayerAnimator");
  auto* animator = animated->AddComponent<engine::Animator>();
  // The key "Reload" must stay the same as the name passed to AddStateBehaviour below, or the
  // event would hang on a state that has no length here.
  animator->stateLengths = {{"Idle", 1.0f}, {"Reload", 2.0f}};
  animator->AddStateBehaviour<qn_AnimatorReloadEvent>("Reload");
  animated->AddComponent<ThirdPersonAnimation>();

  // The arms' material and the asset that gives it the local player's team texture.
  auto arms = std::make_shared<engine::Material>("fp_arms");
  player->AddChild("FPArms")->AddComponent<engine::Renderer>()->material = arms;
  // The asset is a local that ends with this function. Its effect stays, because it works on the
  // material that the renderer shares through the same pointer.
  qn_FPArmsMaterial asset;
  // The order is the material, the Team1 texture, then the Team2 texture; swapping the pictures
  // would dress the player in the other team's arms.
  asset.ArmsMaterials = {{arms, Picture("arms_delta"), Picture("arms_reaper")}};
  asset.SelectTeamMaterial(kPlayerTeam);
}

// Builds the hidden panel and connects it to the match screen in two ways: the screen gets the
// panel itself, and its onKillCam event fills the widgets through Show.
void BuildKillCam(engine::GameObject* canvas, kit::MatchScreen* screen) {
  // Over the match: who killed the player, with what, and whom the camera follows.
  engine::GameObject* panel = layout::Panel(canvas, "KillCam", false);
  // Each line is centred across the screen at y units from the top. The picture below runs from
  // 500 to 740, which leaves it clear of the line at 820.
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
  // The widgets go in through the constructor, so they must all be made before this call; the
  // spectating text is a separate field, set afterwards.
  auto* killCam = panel->AddComponent<qn_KillCamUI>(widgets);
  killCam->KillCamSpectatingText =
      line("KillCamSpectatingText", 820, engine::Text::kDefaultFontSize);
  screen->killCamPanel = panel;
  // The listener belongs to the screen, which sits on another object than the panel. Holding a Ref
  // and testing it means an event that comes after the panel is gone does nothing.
  screen->onKillCam.AddPersistentListener(
      [camera = engine::Ref<qn_KillCamUI>(killCam)](const std::string& killer, int gunID) {
        if (camera) camera->Show(killer, gunID);
      });
}

// The emblems in the top corners beside the teams' names, the kills under the player's team,
// every actor's health down the right, the player's health at the bottom left, the music's volume
// at the bottom right and the way out between them.
void BuildHud(engine::GameObject* canvas, kit::MatchScreen* screen, engine::AudioSource* music) {
  // The component goes on first and its references are filled in as the widgets are made, all
  // within this call.
  auto* hud = canvas->AddComponent<MatchHud>();
  layout::Place(layout::Picture(canvas, "Team1Emblem", "team_delta"),
                layout::Box(0, 0, 40, 30, 90, 90));
  layout::Place(layout::Picture(canvas, "Team2Emblem", "team_reaper"),
                layout::Box(1, 0, -40, 30, 90, 90));
  engine::GameObject* health = canvas->AddChild("PlayerHealthBar");
  health->AddComponent<engine::Text>()->text = "Health";
  layout::Place(health, layout::Box(0, 1, 40, -40, 600, 70));
  auto* bar = health->AddComponent<engine::Slider>();
  // Bar and label both start full, matching the 0 to 100 health scale, so nothing looks empty
  // before the first Update.
  bar->maxValue = 100;
  bar->value = 100;
  hud->healthBar = bar;
  hud->healthText = layout::Label(canvas, "PlayerHealthText", "HEALTH 100");
  layout::Place(hud->healthText.get(), layout::Box(0, 1, 40, -120, 600, 70));
  // The panel starts without rows; MatchHud adds them under this column as it meets the actors.
  hud->roster = layout::Panel(canvas, "Actors", true);
  layout::Place(hud->roster.get(), layout::Box(1, 0, -40, 150, 560, 560));
  layout::Column(hud->roster.get(), 0, 8);
  hud->killFeed = layout::Label(canvas, "KillFeed", "");
  layout::Place(hud->killFeed.get(), layout::Box(0, 0, 40, 150, 800, 400));
  // Anchored at the top, so the first kill stays in place and later ones add lines below it.
  layout::Style(hud->killFeed.get(), engine::Text::kDefaultFontSize, engine::TextAnchor::UpperLeft);
  engine::GameObject* volumeObject = canvas->AddChild("MusicVolume");
  volumeObject->AddComponent<engine::Text>()->text = "Music";
  layout::Place(volumeObject, layout::Box(1, 1, -40, -40, 500, 80));
  auto* volume = volumeObject->AddComponent<engine::Slider>();
  hud->musicVolume = volume;
  hud->music = music;
  // A second listener on the event that also drives the kill cam, so one death both opens the
  // panel and adds a line to the feed.
  screen->onKillCam.AddPersistentListener(
      [ref = engine::Ref<MatchHud>(hud)](const std::string& killer, int gunID) {
        if (ref) ref->Killed(killer, gunID);
      });
  // Out of the match, back to the after-sign-in scene.
  layout::Place(
      layout::Button(canvas, "LeaveMatch", "Leave match",
                     [] { engine::Engine::Current()->LoadSceneAsync(std::string("Lobby")); }),
      layout::Box(0.5f, 1, 0, -40, 400, 120));
}

// The two teams' names in the top corners, beside their emblems.
void TeamLabel(engine::GameObject* canvas, const char* name, kit::Team team) {
  engine::GameObject* object = canvas->AddChild(name);
  // Any team other than Team1 is laid out on the right, with the offset and the alignment
  // mirrored.
  const bool left = team == kit::Team::Team1;
  // The emblem covers 40 to 130 from its edge, so starting the name at 150 leaves a gap of 20.
  layout::Place(object, layout::Box(left ? 0 : 1, 0, left ? 150 : -150, 30, 600, 90));
  layout::Style(object->AddComponent<engine::Text>(), 52,
                left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight);
  auto* widget = object->AddComponent<qn_GraphicTeamColor>();
  widget->team = team;
  // The Text above is left empty because the widget supplies the team's name as well as the
  // colour.
  widget->applyTeamName = true;
}

}  // namespace

// The order matters: the manager comes first because BuildPlayer registers an actor with it and
// both canvas builders connect to its screen, and the music comes before the HUD, which reads its
// volume.
void BuildMatchScene(engine::Scene& scene) {
  engine::GameObject* manager = scene.CreateObject("MatchManager");
  auto* match = manager->AddComponent<kit::MatchManager>();
  auto* screen = manager->AddComponent<kit::MatchScreen>();

  engine::GameObject* pool = scene.CreateObject("ObjectPool");
  pool->AddComponent<kit::ObjectPool>();
  // The two hidden decals are children of the pool; the visible one starts under an object of its
  // own.
  Decal(pool, false);
  Decal(pool, false);
  Decal(scene.CreateObject("Decals"), true);

  BuildPlayer(scene, match);

  engine::GameObject* botsObject = scene.CreateObject("Bots");
  auto* bots = botsObject->AddComponent<kit::BotManager>();
  const auto& names = qn_GameTexts::Get().RandomNames;
  // The list must be filled before the loop below, because SpawnBot is called there without a name
  // and draws on it.
  bots->names.assign(names.begin(), names.end());
  // Three random names and the practice bot make four bots; with the player the roster shows five
  // actors.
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
  // Repeats the theme, since a match may last longer than the clip.
  source->loop = true;
  // The fader changes the source's volume, and the HUD's meter follows that same source.
  music->AddComponent<qn_AudioFader>();

  // The match is played with the phone held sideways.
  engine::GameObject* canvas = scene.CreateObject("MatchCanvas");
  layout::Screen(canvas, engine::kLandscapeScreen);
  TeamLabel(canvas, "Team1Label", kit::Team::Team1);
  TeamLabel(canvas, "Team2Label", kit::Team::Team2);
  BuildKillCam(canvas, screen);
  BuildHud(canvas, screen, source);
}

}  // namespace fpsclient
