/*
 * Checks the helpers that drive the engine from outside: by frames, by seconds, until a condition
 * holds or until nothing is due soon. Host is an empty behaviour whose only use is to own timers
 * and coroutines.
 */
#include <gtest/gtest.h>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::Behaviour;
using engine::Task;

class Host : public Behaviour {};

class RunnerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override { host = engine().CreateObject("host")->AddComponent<Host>(); }
  Host* host = nullptr;
};

// Both parameters refer to the caller's locals, which must therefore live until the task ends.
Task WaitFlag(bool& flag, int& resumedAtFrame) {
  co_await engine::WaitUntil([&] { return flag; });
  resumedAtFrame = static_cast<int>(engine::Engine::Current()->frameCount());
}

TEST_F(RunnerTest, RunFramesAndRunSecondsStepTheSimulatedClock) {
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(engine().frameCount(), 3);
  const double before = engine().time();
  EXPECT_TRUE(engine::RunSeconds(engine(), 0.5));
  EXPECT_NEAR(engine().time() - before, 0.5, 1.0 / 60.0);
}

TEST_F(RunnerTest, RunUntilGivesUpWhenItsWallTimeBoundRunsOut) {
  // The condition never holds, so only the 0.05 second bound can end this call.
  EXPECT_FALSE(engine::RunUntil(
      engine(), [] { return false; }, 0.05));
  EXPECT_TRUE(engine::RunUntil(engine(), [&] { return engine().frameCount() >= 2; }));
}

TEST_F(RunnerTest, RunUntilIdleStopsWhenNothingIsDueWithinTheHorizon) {
  int fired = 0;
  host->Invoke("soon", 0.5, [&] { ++fired; });
  host->Invoke("much later", 100, [&] { ++fired; });
  EXPECT_TRUE(engine::RunUntilIdle(engine(), 1.0));
  EXPECT_EQ(fired, 1);
}

TEST_F(RunnerTest, RunUntilIdleResumesATaskWhoseConditionATimerMet) {
  bool flag = false;
  // No frame count is negative, so -1 still here afterwards means the task was never resumed.
  int at = -1;
  host->StartCoroutine(WaitFlag(flag, at));
  host->Invoke("raise", 0.1, [&] { flag = true; });
  EXPECT_TRUE(engine::RunUntilIdle(engine(), 1.0));
  EXPECT_NE(at, -1) << "the task whose condition holds was left waiting";
}

}  // namespace

}  // namespace fpsclient
