/*
 * Exercises small match components, each built by hand on bare objects without loading a scene:
 * jump pads, team colours, arm textures, owner names and timed removal. Several of them act when
 * they are enabled and others on their first frame, so the order of adding, configuring and
 * enabling matters in the setups below. Time moves through RunFrames and RunSeconds, and lifetimes
 * are tested shortly before and shortly after the limit.
 */
#include <gtest/gtest.h>

#include "fpsclient/kit/first_person_controller.h"
#include "fpsclient/kit/object_pool.h"
#include "fpsclient/kit/team.h"
#include "fpsclient/match/change_name.h"
#include "fpsclient/match/decal_destroyer.h"
#include "fpsclient/match/destroy_after.h"
#include "fpsclient/match/qn_fp_arms_material.h"
#include "fpsclient/match/qn_graphic_team_color.h"
#include "fpsclient/match/qn_jump_platform.h"
#include "fpsclient/platform/engine/collider.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/platform/net/network_view.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::GameObject;
using kit::Team;

class InMatchWidgetsTest : public testing_support::EngineTest {
 protected:
  // Works on a token taken while the object exists, because the object's own pointer must not be
  // used once it may have been destroyed.
  bool Alive(const engine::LifeWatch& life) const { return !life.expired(); }
};

TEST_F(InMatchWidgetsTest, AJumpPadLaunchesOnlyPlayersAndPlaysItsSoundWhereItStands) {
  GameObject* pad = engine().CreateObject("JumpPad");
  pad->transform.localPosition = {3, 0, 7};
  pad->AddComponent<engine::Collider>()->isTrigger = true;
  auto sound = std::make_shared<engine::AudioClip>(engine::AudioClip{"boing", 0.4f});
  pad->AddComponent<qn_JumpPlatform>(sound)->JumpForce = 14;

  GameObject* bot = engine().CreateObject("Bot");
  bot->tag = "Bot";
  auto* botController = bot->AddComponent<kit::FirstPersonController>();
  // The trigger does fire for the bot, and the bot has a controller as well, so its tag is what
  // keeps it from being launched.
  ASSERT_TRUE(engine::EnterTrigger(*pad, *bot->AddComponent<engine::Collider>()));
  EXPECT_EQ(botController->platformJumps, 0);
  EXPECT_TRUE(engine::PlayedClips().empty());

  GameObject* player = engine().CreateObject("Player");
  player->tag = "Player";
  auto* controller = player->AddComponent<kit::FirstPersonController>();
  engine::EnterTrigger(*pad, *player->AddComponent<engine::Collider>());
  EXPECT_EQ(controller->platformJumps, 1);
  EXPECT_EQ(controller->lastPlatformForce, 14);
  ASSERT_EQ(engine::PlayedClips().size(), 1u);
  EXPECT_EQ(engine::PlayedClips()[0].clip, "boing");
  // The pad was moved away from the origin so that its position can be told from a default one.
  EXPECT_EQ(engine::PlayedClips()[0].position, (engine::Vector3{3, 0, 7}));
}

TEST_F(InMatchWidgetsTest, AJumpPadWithoutASoundStillLaunches) {
  GameObject* pad = engine().CreateObject("JumpPad");
  pad->AddComponent<engine::Collider>()->isTrigger = true;
  pad->AddComponent<qn_JumpPlatform>()->JumpForce = 9;
  GameObject* player = engine().CreateObject("Player");
  player->tag = "Player";
  auto* controller = player->AddComponent<kit::FirstPersonController>();
  engine::EnterTrigger(*pad, *player->AddComponent<engine::Collider>());
  EXPECT_EQ(controller->lastPlatformForce, 9);
  EXPECT_TRUE(engine::PlayedClips().empty());
}

TEST_F(InMatchWidgetsTest, TeamWidgetsTakeTheirTeamsColourAndNameOnEveryEnable) {
  GameObject* label = engine().CreateObject("label");
  // The widget reads its team when it is enabled, so the object stays inactive until the fields
  // are set. On an active object the defaults would be applied as soon as the component is added.
  label->SetActive(false);
  auto* text = label->AddComponent<engine::Text>();
  text->color = {0, 0, 0, 0.5f};
  auto* widget = label->AddComponent<qn_GraphicTeamColor>();
  widget->team = Team::Team2;
  widget->applyTeamName = true;
  label->SetActive(true);
  EXPECT_EQ(text->color, kit::GetTeamColor(Team::Team2));
  // The name is in capitals because toUpper is on by default; with it off, the other team's name
  // below appears as "Delta".
  EXPECT_EQ(text->text, "REAPER");

  widget->team = Team::Team1;
  EXPECT_EQ(text->text, "REAPER");  // not while it stays enabled
  widget->toUpper = false;
  label->SetActive(false);
  label->SetActive(true);
  EXPECT_EQ(text->color, kit::GetTeamColor(Team::Team1));
  EXPECT_EQ(text->text, "Delta");
}

TEST_F(InMatchWidgetsTest, TheDefaultTeamTintsWhiteAndAGivenGraphicIsTheOneTinted) {
  GameObject* o = engine().CreateObject("o");
  auto* own = o->AddComponent<engine::Image>();
  own->color = {0.1f, 0.2f, 0.3f, 1};
  // The object is active, so the tint happens inside this call, with no team chosen yet.
  o->AddComponent<qn_GraphicTeamColor>();
  EXPECT_EQ(own->color, (engine::Color{1, 1, 1, 1}));

  GameObject* other = engine().CreateObject("other");
  auto* target = other->AddComponent<engine::Text>();
  target->color = {0, 0, 0, 1};
  GameObject* holder = engine().CreateObject("holder");
  auto* holderImage = holder->AddComponent<engine::Image>();
  holderImage->color = {0, 0, 0, 1};
  // The graphic passed in takes precedence over the Image on the widget's own object, which must
  // keep its black.
  holder->AddComponent<qn_GraphicTeamColor>(target);
  EXPECT_EQ(target->color, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(holderImage->color, (engine::Color{0, 0, 0, 1}));
}

TEST_F(InMatchWidgetsTest, ArmsTakeTeam1TexturesOnlyForTeam1AndSkipEntriesWithoutAMaterial) {
  auto tex = [](const char* n) { return std::make_shared<engine::Texture>(engine::Texture{n}); };
  auto arms = std::make_shared<engine::Material>("arms");
  auto gloves = std::make_shared<engine::Material>("gloves");
  qn_FPArmsMaterial asset;
  // Each entry holds a material, the texture for Team1 and the texture for the rest. The one
  // without a material stands in the middle, so the gloves show that the loop goes on past it
  // instead of stopping.
  asset.ArmsMaterials = {{arms, tex("arms_blue"), tex("arms_red")},
                         {nullptr, tex("x_blue"), tex("x_red")},
                         {gloves, tex("gloves_blue"), tex("gloves_red")}};
  // None and All take the second texture just as Team2 does, so the choice is Team1 or not, rather
  // than one texture per team.
  struct Case {
    Team team;
    const char* arms;
    const char* gloves;
  } cases[] = {{Team::Team1, "arms_blue", "gloves_blue"},
               {Team::Team2, "arms_red", "gloves_red"},
               {Team::None, "arms_red", "gloves_red"},
               {Team::All, "arms_red", "gloves_red"}};
  for (const Case& c : cases) {
    asset.SelectTeamMaterial(c.team);
    EXPECT_EQ(arms->mainTexture->name, c.arms) << static_cast<int>(c.team);
    EXPECT_EQ(gloves->mainTexture->name, c.gloves) << static_cast<int>(c.team);
  }
  EXPECT_EQ(asset.materialColorPropertyName, "_Color");
}

TEST_F(InMatchWidgetsTest, AMaterialColourRemembersTheColourOfItsMaterial) {
  auto mat = std::make_shared<engine::Material>("arms");
  mat->SetColor({0.5f, 0.25f, 1, 1});
  // The colour is copied at construction, so turning the material black afterwards does not change
  // it. Without a material, as below, both members stay empty.
  const qn_FPArmsMaterial::MaterialColor kept(mat);
  mat->SetColor({0, 0, 0, 1});
  EXPECT_EQ(kept.Material, mat);
  EXPECT_EQ(kept.Color, (engine::Color{0.5f, 0.25f, 1, 1}));
  const qn_FPArmsMaterial::MaterialColor none(nullptr);
  EXPECT_FALSE(none.Material);
  EXPECT_FALSE(none.Color);
}

TEST_F(InMatchWidgetsTest, ANetworkedObjectIsNamedAfterItsOwnerWhenItStarts) {
  GameObject* o = engine().CreateObject("PlayerProxy");
  o->AddComponent<net::NetworkView>(7);
  o->AddComponent<ChangeName>();
  // Adding the component does not rename the object yet; that waits for the first frame, when the
  // owner number 7 is read from the network view.
  EXPECT_EQ(o->name, "PlayerProxy");
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(o->name, "ActorNumber 7");
}

TEST_F(InMatchWidgetsTest, DestroyAfterRemovesItsObjectFifteenSecondsAfterStartByDefault) {
  GameObject* o = engine().CreateObject("shell");
  o->AddComponent<DestroyAfter>();
  const auto life = o->lifeToken();
  // 14.9 seconds and then 0.2 more make 15.1, which puts the default limit of 15 between the two
  // checks.
  engine::RunSeconds(engine(), 14.9);
  EXPECT_TRUE(Alive(life));
  engine::RunSeconds(engine(), 0.2);
  EXPECT_FALSE(Alive(life));
}

TEST_F(InMatchWidgetsTest, DestroyAfterZeroNeverDestroysAndDesactiveDeactivates) {
  GameObject* o = engine().CreateObject("shell");
  auto* after = o->AddComponent<DestroyAfter>();
  // Set before any frame has run, so the component starts with 0 and schedules no removal. Sixty
  // seconds is four times the default.
  after->destroyAfter = 0;
  const auto life = o->lifeToken();
  engine::RunSeconds(engine(), 60);
  EXPECT_TRUE(Alive(life));
  after->Desactive();
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(InMatchWidgetsTest, AnUnpooledDecalIsDestroyedFiveSecondsAfterItIsEnabled) {
  GameObject* decal = engine().CreateObject("decal");
  // Adding the component to an active object starts the timer at once, as the IsInvoking check
  // shows without a frame in between. Pooled can still be changed here because it matters when the
  // timer ends.
  decal->AddComponent<DecalDestroyer>()->Pooled = false;
  const auto life = decal->lifeToken();
  EXPECT_TRUE(decal->GetComponent<DecalDestroyer>()->IsInvoking("Disable"));
  engine::RunSeconds(engine(), 4.9);
  EXPECT_TRUE(Alive(life));
  engine::RunSeconds(engine(), 0.2);
  EXPECT_FALSE(Alive(life));
}

TEST_F(InMatchWidgetsTest, APooledDecalGoesBackToThePoolAndCyclesOnReuse) {
  GameObject* poolObject = engine().CreateObject("ObjectPool");
  auto* pool = poolObject->AddComponent<kit::ObjectPool>();
  GameObject* wall = engine().CreateObject("Wall");
  // The lifetime is set while the object is being made, since the timer starts with the value held
  // when the decal is enabled; setting it later would leave the default in effect.
  GameObject* decal = engine().Instantiate(
      wall, "Decal", [](GameObject& o) { o.AddComponent<DecalDestroyer>()->lifeTime = 2; });

  // The second round shows that taking the decal out of the pool enables it again and restarts its
  // full two seconds.
  for (int cycle = 0; cycle < 2; ++cycle) {
    engine::RunSeconds(engine(), 1.9);
    EXPECT_EQ(decal->parent(), wall) << cycle;
    EXPECT_TRUE(decal->activeSelf()) << cycle;
    engine::RunSeconds(engine(), 0.2);
    EXPECT_EQ(decal->parent(), poolObject) << cycle;
    EXPECT_FALSE(decal->activeSelf()) << cycle;
    // Take finds the decal by its name and puts it back under the wall, which the parent check of
    // the next round relies on.
    ASSERT_EQ(pool->Take("Decal", wall), decal) << cycle;
  }
  // With its one decal in use, the pool returns null rather than making another.
  EXPECT_EQ(pool->Take("Decal", wall), nullptr);  // the only one is out again
}

}  // namespace

}  // namespace fpsclient
