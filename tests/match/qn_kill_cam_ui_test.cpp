/*
 * Checks what the kill camera panel writes when it is shown a killer's name and a gun id. The
 * fixture builds a match manager and a bare panel with its text and image widgets; tests register
 * actors with health components, call Show and read the widgets. The name, gun and health lines
 * are filled independently, so a killer who cannot be found still gets a name and a gun.
 */
#include "fpsclient/match/qn_kill_cam_ui.h"

#include <gtest/gtest.h>

#include <utility>

#include "fpsclient/kit/health.h"
#include "fpsclient/kit/match_manager.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::GameObject;

constexpr int kHornet = 8;  // "Hornet" with the picture "hornet_icon" in the game's weapon list

class KillCamTest : public testing_support::EngineTest {
 protected:
  KillCamTest() {
    match = engine().CreateObject("Match")->AddComponent<kit::MatchManager>();
    GameObject* panel = engine().CreateObject("KillCam");
    auto text = [&](const char* n) { return panel->AddChild(n)->AddComponent<engine::Text>(); };
    name = text("KillerNameText");
    health = text("KillerHealthText");
    gun = text("GunNameText");
    image = panel->AddChild("GunImage")->AddComponent<engine::Image>();
    // The four widgets go in through the constructor, while the spectating text is a field set
    // afterwards. Show writes to it, so it is assigned before a test runs.
    killCam = panel->AddComponent<qn_KillCamUI>(qn_KillCamUI::Widgets{name, health, gun, image});
    killCam->KillCamSpectatingText = text("KillCamSpectatingText");
  }

  // Registers the object with the match under the given name. The realPlayer flag decides which
  // health component the panel reads: PlayerHealth when true, BotHealth when false.
  GameObject* Actor(const std::string& actorName, bool realPlayer) {
    GameObject* o = engine().CreateObject(actorName);
    match->AddActor(actorName, realPlayer, o);
    return o;
  }

  kit::MatchManager* match;
  engine::Text *name, *health, *gun;
  engine::Image* image;
  qn_KillCamUI* killCam;
};

TEST_F(KillCamTest, DieMarksAreRemovedFromTheKillersNameEverywhere) {
  // Marks are removed wherever they stand, not just at the end: "A(die)B(die)" becomes "AB", and a
  // name that is nothing but a mark becomes empty.
  struct Case {
    const char* killer;
    const char* shown;
  } cases[] = {{"Bot(die)", "Bot"},
               {"Bot(die)(die)", "Bot"},
               {"A(die)B(die)", "AB"},
               {"Nora", "Nora"},
               {"(die)", ""}};
  for (const Case& c : cases) {
    killCam->Show(c.killer, kHornet);
    EXPECT_EQ(name->text, c.shown) << c.killer;
    EXPECT_EQ(killCam->KillCamSpectatingText->text,
              std::string("<size=8>SPECTATING:</size>\n") + c.shown)
        << c.killer;
  }
}

TEST_F(KillCamTest, ShowsTheGunsNameInUpperCaseAndItsPicture) {
  killCam->Show("Bot(die)", kHornet);
  EXPECT_EQ(gun->text, "HORNET");
  EXPECT_EQ(image->sprite, "hornet_icon");
}

TEST_F(KillCamTest, AGunTheWeaponListDoesNotHaveShowsNoNameAndNoPicture) {
  // A known gun is shown first, so the empty name and picture below prove that the old values were
  // cleared and not merely unset.
  killCam->Show("Bot(die)", kHornet);
  killCam->Show("Bot(die)", 9999);
  EXPECT_EQ(gun->text, "");
  EXPECT_EQ(image->sprite, "");
  EXPECT_EQ(name->text, "Bot");
}

TEST_F(KillCamTest, ARealPlayersHealthIsRoundedDown) {
  Actor("Rival", true)->AddComponent<kit::PlayerHealth>()->health = 57.9f;
  killCam->Show("Rival", kHornet);
  EXPECT_EQ(health->text, "HEALTH: 57");
}

// Rounded down as the health line always is, and never "-0".
TEST_F(KillCamTest, TheHealthLineShowsAWholeNumberWithoutASignOnZero) {
  // Negative values tell rounding down from cutting off the fraction: -0.4 gives -1 and -2.5 gives
  // -3. Negative zero has to print as plain 0.
  const std::pair<float, const char*> cases[] = {
      {-0.0f, "HEALTH: 0"}, {0.0f, "HEALTH: 0"},   {0.4f, "HEALTH: 0"},    {-0.4f, "HEALTH: -1"},
      {5.0f, "HEALTH: 5"},  {-3.0f, "HEALTH: -3"}, {99.99f, "HEALTH: 99"}, {-2.5f, "HEALTH: -3"},
  };
  kit::PlayerHealth* playerHealth = Actor("Rival", true)->AddComponent<kit::PlayerHealth>();
  for (const auto& [value, line] : cases) {
    playerHealth->health = value;
    killCam->Show("Rival", kHornet);
    EXPECT_EQ(health->text, line) << "health " << value;
  }
}

TEST_F(KillCamTest, ABotKillerIsReadFromTheBotsHealthComponent) {
  GameObject* bot = Actor("Bot", false);
  bot->AddComponent<kit::PlayerHealth>()->health = 100;  // not the one a bot is read from
  bot->AddComponent<kit::BotHealth>()->health = 12.5f;
  killCam->Show("Bot(die)", kHornet);
  EXPECT_EQ(health->text, "HEALTH: 12");
}

TEST_F(KillCamTest, AnUnknownKillerClearsTheHealthLineAndShowsTheRest) {
  // Old text is placed here so that clearing can be told from leaving the line alone.
  health->text = "HEALTH: 80";
  killCam->Show("Ghost(die)", kHornet);
  EXPECT_EQ(health->text, "");
  EXPECT_EQ(name->text, "Ghost");
  EXPECT_EQ(gun->text, "HORNET");
  EXPECT_EQ(killCam->KillCamSpectatingText->text, "<size=8>SPECTATING:</size>\nGhost");
}

TEST_F(KillCamTest, AKillerWithoutItsKindOfHealthLeavesTheHealthLineAsItWas) {
  // The actor is registered as a real player but has just a bot's health component, so the lookup
  // finds the actor and no matching health. Unlike an unknown killer, this keeps the earlier line.
  Actor("Rival", true)->AddComponent<kit::BotHealth>()->health = 40;
  health->text = "HEALTH: 80";
  killCam->Show("Rival", kHornet);
  EXPECT_EQ(health->text, "HEALTH: 80");
}

}  // namespace

}  // namespace fpsclient
