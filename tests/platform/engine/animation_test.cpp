/*
 * Checks how curves are evaluated and how an animator reports entering and leaving states. The
 * curve tests sample curves built from a few keys and compare them with cubic values that can be
 * worked out by hand. The animator test plays states on two layers while a recording behaviour
 * appends each notice to a vector owned by the test, so one comparison covers order, layer and
 * length together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/animation_curve.h"
#include "fpsclient/platform/engine/animator.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurveTest, TheEaseCurveRunsFromZeroToOneWithFlatEnds) {
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // With flat ends the value is 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625. Times
  // outside the keys take the value of the nearest end, as -1 and 3 show.
  struct Case {
    float time, value;
  } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}, {3, 1}};
  for (const Case& c : cases)
    EXPECT_NEAR(ease.Evaluate(c.time), c.value, 1e-6) << c.time;
  // NaN compares false with every key time, so ordinary range checks do not catch it; the expected
  // answer is 0.
  EXPECT_EQ(ease.Evaluate(std::nanf("")), 0);
}

TEST(AnimationCurveTest, TangentsShapeTheSegmentAndKeysAreSortedByTime) {
  // Slope 1 at both ends of a 0..1 segment from 0 to 1 is the straight line.
  const AnimationCurve line({{1, 1, 1, 1}, {0, 0, 1, 1}});
  EXPECT_NEAR(line.Evaluate(0.3f), 0.3f, 1e-6);
  EXPECT_EQ(line.keys().front().time, 0);
  // Three keys: each segment is evaluated between its own two keys.
  const AnimationCurve hill({{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 0, 0, 0}});
  EXPECT_NEAR(hill.Evaluate(1), 2, 1e-6);
  // Halfway down the segment from (1, 2) to (3, 0), flat tangents give the mean of the two values.
  EXPECT_NEAR(hill.Evaluate(2), 1, 1e-6);
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

struct Call {
  bool entered;
  std::string state;
  float length;
  int layer;
  bool operator==(const Call&) const = default;
};

class Recording : public engine::StateMachineBehaviour {
 public:
  explicit Recording(std::vector<Call>* calls) : calls_(calls) {}
  void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo& s, int layer) override {
    calls_->push_back({true, s.name, s.length, layer});
  }
  void OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& s, int layer) override {
    calls_->push_back({false, s.name, s.length, layer});
  }

 private:
  std::vector<Call>* calls_;
};

class AnimatorTest : public testing_support::EngineTest {};

TEST_F(AnimatorTest, StateBehavioursAreToldOfEntryAndExitWithStateAndLayer) {
  auto* animator = engine().CreateObject("a")->AddComponent<engine::Animator>();
  animator->stateLengths = {{"Reload", 1.5f}};
  std::vector<Call> calls;
  animator->AddStateBehaviour<Recording>("Reload", &calls);
  // Idle leaves no record, because the behaviour is attached to Reload alone.
  animator->Play("Idle", 1);
  animator->Play("Reload", 1);
  animator->Play("Reload", 0);
  EXPECT_EQ(animator->CurrentState(1), "Reload");
  EXPECT_FLOAT_EQ(animator->CurrentStateLength(1), 1.5f);
  animator->Play("Idle", 1);
  animator->Exit(0);
  animator->Exit(0);  // nothing left to leave
  EXPECT_EQ(calls, (std::vector<Call>{{true, "Reload", 1.5f, 1},
                                      {true, "Reload", 1.5f, 0},
                                      {false, "Reload", 1.5f, 1},
                                      {false, "Reload", 1.5f, 0}}));
  EXPECT_EQ(animator->CurrentState(0), "");
}

}  // namespace

}  // namespace fpsclient
