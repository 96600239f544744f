/*
 * Loads the complete Match scene and checks that its parts work together: actors, team labels,
 * kill camera, jump pad, music, decal pool and reload log. The fixture prepares a new scene for
 * each test, and tests reach objects by hierarchy path or through the kit singletons. They push an
 * event in, such as a trigger or an animator state, and read the outcome from widgets, components
 * or the log.
 */
#include <gtest/gtest.h>

#include "fpsclient/kit/first_person_controller.h"
#include "fpsclient/kit/match_manager.h"
#include "fpsclient/kit/match_screen.h"
#include "fpsclient/platform/engine/collider.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/scenes.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::GameObject;

class MatchSceneTest : public testing_support::EngineTest {
 protected:
  // The build list has to be set before the load, which picks the scene by name. The frame
  // afterwards gives the scene its first update before a test looks at it.
  MatchSceneTest() {
    engine().SetBuildList(GameScenes());
    engine().LoadScene(std::string("Match"));
    engine().Frame();
  }
  GameObject* At(const char* path) { return engine().Find(path); }
  // The path must name an object that has a Text, since neither lookup is checked for null.
  std::string TextOf(const char* path) { return At(path)->GetComponent<engine::Text>()->text; }
};

TEST_F(MatchSceneTest, TheMatchHasThePlayerThreeNamedBotsAndThePracticeBot) {
  const kit::MatchManager* match = kit::MatchManager::Instance();
  ASSERT_NE(match, nullptr);
  EXPECT_TRUE(match->GetActorByName("Player")->isRealPlayer);
  for (const char* bot : {"Aaron", "Abel", "Ada", "Bot"}) {
    ASSERT_NE(match->GetActorByName(bot), nullptr) << bot;
    EXPECT_FALSE(match->GetActorByName(bot)->isRealPlayer) << bot;
  }
  EXPECT_EQ(match->actors().size(), 5u);
}

TEST_F(MatchSceneTest, TeamLabelsAndArmsShowThePlayersTeams) {
  EXPECT_EQ(TextOf("MatchCanvas/Team1Label"), "DELTA");
  EXPECT_EQ(TextOf("MatchCanvas/Team2Label"), "REAPER");
  EXPECT_EQ(At("Player/FPArms")->GetComponent<engine::Renderer>()->material->mainTexture->name,
            "arms_delta");
}

TEST_F(MatchSceneTest, KilledByThePracticeBotTheKillCameraShowsKillerGunAndHealth) {
  EXPECT_FALSE(At("MatchCanvas/KillCam")->activeSelf());
  // The panel strips "(die)" and finds the killer under the plain name, so the health line can be
  // filled from the scene's own bot.
  kit::MatchScreen::Instance()->OnLocalPlayerKilled("Bot(die)", 8);
  EXPECT_TRUE(At("MatchCanvas/KillCam")->activeSelf());
  EXPECT_EQ(TextOf("MatchCanvas/KillCam/KillerNameText"), "Bot");
  EXPECT_EQ(TextOf("MatchCanvas/KillCam/KillCamSpectatingText"), "<size=8>SPECTATING:</size>\nBot");
  EXPECT_EQ(TextOf("MatchCanvas/KillCam/GunNameText"), "HORNET");
  EXPECT_EQ(TextOf("MatchCanvas/KillCam/KillerHealthText"), "HEALTH: 63");
}

TEST_F(MatchSceneTest, ThePadLaunchesThePlayerTheMusicFadesInAndTheDecalGoesBack) {
  GameObject* player = At("Player");
  engine::EnterTrigger(*At("JumpPad"), *player->GetComponent<engine::Collider>());
  EXPECT_EQ(player->GetComponent<kit::FirstPersonController>()->lastPlatformForce, 14);
  EXPECT_TRUE(Logged("Sound jump_pad played at (0, 0, 12)"));

  auto* music = At("MatchMusic")->GetComponent<engine::AudioSource>();
  EXPECT_TRUE(music->isPlaying);
  EXPECT_LT(music->volume, 0.05f);
  // Taken before the wait, because this path stops leading to the decal once it is moved under
  // ObjectPool.
  GameObject* decal = At("Decals/Decal");
  engine::RunSeconds(engine(), 1.1);
  EXPECT_FLOAT_EQ(music->volume, 1);
  engine::RunSeconds(engine(), 4);
  EXPECT_EQ(decal->parent(), At("ObjectPool"));
  EXPECT_FALSE(decal->activeSelf());
}

TEST_F(MatchSceneTest, TheThirdPersonReloadIsAnnounced) {
  auto* animator = At("Player/PlayerAnimator")->GetComponent<engine::Animator>();
  animator->Play("Reload", 1);
  // Playing another state on the same layer is what ends the reload.
  animator->Play("Idle", 1);
  EXPECT_TRUE(Logged("PlayerAnimator reload started (Reload)"));
  EXPECT_TRUE(Logged("PlayerAnimator reload ended (Reload)"));
}

}  // namespace

}  // namespace fpsclient
