/*
 * Checks that an animator state behaviour reports reloads through the shared OnTPReload event, for
 * layer 1 but not for layer 0. The fixture attaches the behaviour to a "Reload" state and records
 * what its listener receives, so tests play states and then read the recorded list.
 */
#include "fpsclient/match/qn_animator_reload_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

struct Raised {
  bool started;
  engine::Animator* animator;
  std::string state;
  float length;
};

class ReloadEventTest : public testing_support::EngineTest {
 protected:
  ReloadEventTest() {
    animator = engine().CreateObject("ThirdPerson")->AddComponent<engine::Animator>();
    animator->stateLengths["Reload"] = 2.2f;
    animator->AddStateBehaviour<qn_AnimatorReloadEvent>("Reload");
    subscription = qn_AnimatorReloadEvent::OnTPReload->AddListener(
        [this](bool started, engine::Animator& a, const engine::AnimatorStateInfo& s) {
          // Name and length are copied out, so the record does not depend on the state info after
          // the callback returns.
          raised.push_back({started, &a, s.name, s.length});
        });
  }

  engine::Animator* animator;
  engine::Subscription subscription;
  std::vector<Raised> raised;
};

TEST_F(ReloadEventTest, AReloadOnLayerZeroRaisesNothing) {
  animator->Play("Reload", 0);
  animator->Play("Idle", 0);
  animator->Exit(0);
  EXPECT_TRUE(raised.empty());
}

TEST_F(ReloadEventTest, AReloadOnLayerOneRaisesTrueOnEntryAndFalseOnExit) {
  animator->Play("Reload", 1);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_TRUE(raised[0].started);
  EXPECT_EQ(raised[0].animator, animator);
  EXPECT_EQ(raised[0].state, "Reload");
  EXPECT_FLOAT_EQ(raised[0].length, 2.2f);
  animator->Play("Aim", 1);
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_FALSE(raised[1].started);
  // The exit reports the state being left, not "Aim", which replaces it.
  EXPECT_EQ(raised[1].state, "Reload");
}

TEST_F(ReloadEventTest, WithoutSubscribersAReloadDoesNothing) {
  // Dropping the subscription leaves the event without this listener, so the list must stay empty.
  subscription.Reset();
  animator->Play("Reload", 1);
  animator->Exit(1);
  EXPECT_TRUE(raised.empty());
}

}  // namespace

}  // namespace fpsclient
