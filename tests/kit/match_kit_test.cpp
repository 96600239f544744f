/*
 * Checks the parts of a match that live on engine objects: team colours and names, the list of
 * actors, the spawning of bots and the kill camera screen. BotManager and MatchManager meet in the
 * actor list: a spawned bot avoids the names already in it and is then added itself. The fixture
 * creates both managers for each of its tests, and the screen test adds a screen of its own.
 */
#include <gtest/gtest.h>

#include "fpsclient/kit/bot_manager.h"
#include "fpsclient/kit/health.h"
#include "fpsclient/kit/match_manager.h"
#include "fpsclient/kit/match_screen.h"
#include "fpsclient/kit/team.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using kit::Team;

TEST(TeamTest, TeamsHaveTheirColoursAndTheRestIsWhite) {
  EXPECT_NE(kit::GetTeamColor(Team::Team1), kit::GetTeamColor(Team::Team2));
  EXPECT_EQ(kit::GetTeamColor(Team::All), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(kit::GetTeamColor(Team::None), (engine::Color{1, 1, 1, 1}));
  // An alpha of 0 comes back as 1, so it cannot be used to ask for a transparent colour; 0.25 is
  // taken as given.
  EXPECT_EQ(kit::GetTeamColor(Team::Team1, 0).a, 1);
  EXPECT_EQ(kit::GetTeamColor(Team::Team1, 0.25f).a, 0.25f);
  EXPECT_EQ(kit::GetTeamName(Team::Team1), "Delta");
  EXPECT_EQ(kit::GetTeamName(Team::Team2), "Reaper");
}

class MatchKitTest : public testing_support::EngineTest {
 protected:
  MatchKitTest() {
    match = engine().CreateObject("Match")->AddComponent<kit::MatchManager>();
    bots = engine().CreateObject("Bots")->AddComponent<kit::BotManager>();
  }
  kit::MatchManager* match;
  kit::BotManager* bots;
};

TEST_F(MatchKitTest, BotsTakeTheFirstFreeNamesAndJoinTheMatch) {
  bots->names = {"Nora", "Ivan", "Liv"};
  // A real player already holds "Ivan", so the bots get "Nora" and then "Liv". With the list used
  // up, the third falls back to a numbered name, "Bot 1".
  match->AddActor("Ivan", true, engine().CreateObject("Ivan"));
  engine::GameObject* first = bots->SpawnBot();
  engine::GameObject* second = bots->SpawnBot();
  engine::GameObject* third = bots->SpawnBot();
  EXPECT_EQ(first->name, "Nora");
  EXPECT_EQ(second->name, "Liv");
  EXPECT_EQ(third->name, "Bot 1");
  const kit::MatchActor* actor = match->GetActorByName("Liv");
  ASSERT_NE(actor, nullptr);
  EXPECT_FALSE(actor->isRealPlayer);
  EXPECT_EQ(actor->actor(), second);
  EXPECT_NE(second->GetComponent<kit::BotHealth>(), nullptr);
  EXPECT_TRUE(match->GetActorByName("Ivan")->isRealPlayer);
}

TEST_F(MatchKitTest, AnActorsObjectReadsAsNoneOnceDestroyedAndUnknownNamesAsNoActor) {
  match->AddActor("Rival", true, engine().CreateObject("Rival"));
  engine().Destroy(match->GetActorByName("Rival")->actor());
  // The destroyed object's entry stays in the list and only its actor() turns null, so callers
  // must check both the entry and its object. Names are matched by case: "rival" does not find
  // "Rival".
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(match->GetActorByName("Rival")->actor(), nullptr);
  EXPECT_EQ(match->GetActorByName("rival"), nullptr);
}

TEST_F(MatchKitTest, TheMatchScreenOpensTheKillCameraAndTellsItsSubscribers) {
  auto* screen = engine().CreateObject("MatchScreen")->AddComponent<kit::MatchScreen>();
  screen->killCamPanel = engine().CreateObject("KillCam");
  // The panel starts hidden, so the check inside the listener proves the order: the panel is
  // opened first and the subscribers are told afterwards.
  screen->killCamPanel->SetActive(false);
  std::string killer;
  int gun = -1;
  auto subscription = screen->onKillCam.AddListener([&](const std::string& k, int g) {
    killer = k;
    gun = g;
    EXPECT_TRUE(screen->killCamPanel->activeSelf());
  });
  kit::MatchScreen::Instance()->OnLocalPlayerKilled("Bot(die)", 3);
  // No frame is run in between, so the listener must have been called within OnLocalPlayerKilled.
  // The killer's name arrives unchanged, brackets included.
  EXPECT_EQ(killer, "Bot(die)");
  EXPECT_EQ(gun, 3);
}

}  // namespace

}  // namespace fpsclient
