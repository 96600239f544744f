/*
 * Fills the panel from top to bottom: the weapon, the killer's cleaned name, then the health read
 * from the killer's actor in the running match. The name passes through WithoutDie first because
 * the same string is both displayed and used as the lookup key. Widgets, game data and match may
 * each be absent, and the step that needs them is then skipped or left blank.
 */
#include "fpsclient/match/qn_kill_cam_ui.h"

#include <cmath>
#include <optional>

#include "fpsclient/kit/game_data.h"
#include "fpsclient/kit/health.h"
#include "fpsclient/kit/match_manager.h"
#include "fpsclient/match/qn_game_texts.h"
#include "fpsclient/match/upper_case.h"
#include "fpsclient/platform/engine/number_text.h"

namespace fpsclient {

namespace {

std::string WithoutDie(std::string name) {
  static const std::string die = "(die)";
  // The search resumes where text was just erased, so adjacent markers both go: "Bot(die)(die)"
  // becomes "Bot".
  for (auto at = name.find(die); at != std::string::npos; at = name.find(die, at))
    name.erase(at, die.size());
  return name;
}

// The health of the actor's object: the player's component for a real player, the bot's for a bot.
std::optional<float> HealthOf(const kit::MatchActor& actor) {
  engine::GameObject* object = actor.actor();
  if (!object) return std::nullopt;
  if (actor.isRealPlayer) {
    if (auto* h = object->GetComponent<kit::PlayerHealth>()) return h->health;
  } else if (auto* h = object->GetComponent<kit::BotHealth>()) {
    return h->health;
  }
  // No value, rather than 0, keeps unknown health apart from a killer who has none left.
  return std::nullopt;
}

std::string HealthLine(float health) {
  // Printed from the rounded-down value itself, so no health is too large or odd to convert.
  return "HEALTH: " + engine::WholeNumberText(std::floor(health));
}

}  // namespace

qn_KillCamUI::qn_KillCamUI(Widgets widgets)
    : KillerNameText(widgets.KillerNameText),
      KillerHealthText(widgets.KillerHealthText),
      GunNameText(widgets.GunNameText),
      GunImage(widgets.GunImage) {}

void qn_KillCamUI::Show(const std::string& killer, int gunID) {
  const kit::GameData* data = kit::GameData::Instance();
  const GunInfo* gun = data ? data->GetWeapon(gunID) : nullptr;
  // An unknown gun writes empty strings, which clears the weapon of an earlier Show.
  if (GunImage) GunImage->sprite = gun ? gun->picture : std::string();
  if (GunNameText) GunNameText->text = gun ? UpperCase(gun->name) : std::string();

  const std::string name = WithoutDie(killer);
  if (KillerNameText) KillerNameText->text = name;
  if (KillCamSpectatingText) {
    KillCamSpectatingText->text =
        "<size=8>" + UpperCase(qn_GameTexts::Get().Spectating) + ":</size>\n" + name;
  }

  const kit::MatchManager* match = kit::MatchManager::Instance();
  const kit::MatchActor* actor = match ? match->GetActorByName(name) : nullptr;
  // Without a match or an actor of this name the line is blanked, so an earlier killer's health
  // does not linger.
  if (!actor) {
    if (KillerHealthText) KillerHealthText->text = "";
    return;
  }
  if (std::optional<float> health = HealthOf(*actor); health && KillerHealthText) {
    KillerHealthText->text = HealthLine(*health);
  }
}

}  // namespace fpsclient
