/*
 * Checks delayed and repeating callbacks, first through a behaviour on a running engine and then
 * on a Timers object driven by hand. There the timers read the test's own clock variable, so
 * moving it and calling Fire stands for a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/timers.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::Behaviour;

class Host : public Behaviour {};

class TimersTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    object = engine().CreateObject("host");
    host = object->AddComponent<Host>();
  }
  engine::GameObject* object = nullptr;
  Host* host = nullptr;
};

TEST_F(TimersTest, TimersFireAfterTheirDelayAndRepeatUntilCancelled) {
  int once = 0, repeated = 0;
  host->Invoke("once", 0.5, [&] { ++once; });
  host->InvokeRepeating("tick", 1.0, 1.0, [&] { ++repeated; });
  engine::RunSeconds(engine(), 0.45);
  EXPECT_EQ(once, 0);
  // The clock is now near 0.55 s, just past the 0.5 s delay.
  engine::RunSeconds(engine(), 0.1);
  EXPECT_EQ(once, 1);
  // This reaches about 3.05 s, so the repeats due at 1, 2 and 3 s have fired; the 0.05 s margin
  // keeps frame rounding out of the count.
  engine::RunSeconds(engine(), 2.5);
  EXPECT_EQ(repeated, 3);
  EXPECT_TRUE(host->IsInvoking("tick"));
  host->CancelInvoke("tick");
  EXPECT_FALSE(host->IsInvoking("tick"));
  engine::RunSeconds(engine(), 3);
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(once, 1);
}

TEST_F(TimersTest, TimersOfADestroyedObjectNeverFire) {
  int fired = 0;
  host->Invoke("later", 1.0, [&] { ++fired; });
  engine().Destroy(object);
  engine::RunSeconds(engine(), 2);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimersTest, DueTimersFireInOrderOfDueTimeAndMayCancelLaterOnes) {
  double now = 0;
  engine::Timers timers(now);
  std::vector<std::string> fired;
  timers.Add(host, "late", 0.3, 0, false, [&] { fired.push_back("late"); });
  timers.Add(host, "early", 0.1, 0, false, [&] {
    fired.push_back("early");
    const std::string late = "late";
    // A cancel from inside a callback has to stop a timer that is already due in the same Fire
    // call.
    timers.Cancel(host, &late);
  });
  timers.Add(host, "tick", 0.2, 0, true, [&] { fired.push_back("tick"); });
  now = 0.5;  // all three are due in the same step
  timers.Fire();
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "tick"}));
  EXPECT_FALSE(timers.Has(host, "late"));
  EXPECT_TRUE(timers.Has(host, "tick"));
  EXPECT_TRUE(timers.DueBy(0.5 + 1.0 / 60))
      << "a repeating timer with no interval fires each frame";
  // A null name cancels without naming: "tick", the one timer left, goes too.
  timers.Cancel(host, nullptr);
  EXPECT_FALSE(timers.DueBy(1000));
}

}  // namespace

}  // namespace fpsclient
