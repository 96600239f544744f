/*
 * Checks coroutines started on a behaviour: when they resume, and how they end if they are stopped
 * or their object is deactivated or destroyed. The tasks report progress through references to the
 * test's own variables, which must therefore outlive them. Tests start a task with
 * StartCoroutine(), push frames by hand and compare. Counted shows whether a suspended task's
 * locals were destroyed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::Behaviour;
using engine::Task;

// Counts live instances, to show that a dropped task destroys its locals.
struct Counted {
  static inline int live = 0;
  Counted() { ++live; }
  // Copies count too, because each of them will also run the destructor.
  Counted(const Counted&) { ++live; }
  ~Counted() { --live; }
};

class Host : public Behaviour {};

class TaskTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The counter is static, so a value left by one test would otherwise carry into the next.
    Counted::live = 0;
    object = engine().CreateObject("host");
    host = object->AddComponent<Host>();
  }
  engine::GameObject* object = nullptr;
  Host* host = nullptr;
};

Task Steps(int& step) {
  step = 1;
  co_await engine::NextFrame();
  step = 2;
  co_await engine::WaitSeconds(1.0);
  step = 3;
}

TEST_F(TaskTest, ATaskRunsAtOnceToItsFirstSuspensionThenFrameByFrame) {
  int step = 0;
  host->StartCoroutine(Steps(step));
  EXPECT_EQ(step, 1);
  engine().Frame();
  EXPECT_EQ(step, 2);
  // 0.9 seconds falls short of the one-second wait, while the further 0.15 brings the total to
  // 1.05 and past it.
  engine::RunSeconds(engine(), 0.9);
  EXPECT_EQ(step, 2);
  engine::RunSeconds(engine(), 0.15);
  EXPECT_EQ(step, 3);
}

Task WaitFlag(bool& flag, int& resumedAtFrame) {
  // The flag is captured by reference, so each test of the condition sees the value the test has
  // set since.
  co_await engine::WaitUntil([&] { return flag; });
  resumedAtFrame = static_cast<int>(engine::Engine::Current()->frameCount());
}

TEST_F(TaskTest, ConditionsAreTestedEachFrame) {
  bool flag = false;
  int at = -1;
  host->StartCoroutine(WaitFlag(flag, at));
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(at, -1);
  flag = true;
  engine().Frame();
  // The flag was raised between frames, so the very next frame must notice it, not the one after.
  EXPECT_EQ(at, engine().frameCount());
}

Task Inner(int& value) {
  co_await engine::NextFrame();
  value = 42;
}

Task Outer(int& value, bool& after) {
  co_await Inner(value);
  after = value == 42;
}

TEST_F(TaskTest, ATaskCanAwaitAnotherTask) {
  int value = 0;
  bool after = false;
  host->StartCoroutine(Outer(value, after));
  // One frame is enough for both: Inner finishes in it, and Outer must go on in the same frame.
  engine().Frame();
  EXPECT_TRUE(after);
}

Task EndOfFrameFlag(bool& flag) {
  co_await engine::EndOfFrame();
  flag = true;
}

TEST_F(TaskTest, EndOfFrameResumesInTheSameFrame) {
  bool flag = false;
  host->StartCoroutine(EndOfFrameFlag(flag));
  engine().Frame();
  EXPECT_TRUE(flag);
}

Task HoldForever(bool& resumed) {
  Counted local;
  co_await engine::WaitSeconds(1000);
  resumed = true;
}

TEST_F(TaskTest, ATaskIsDroppedWithItsLocalsWhenItsObjectIsDestroyed) {
  bool resumed = false;
  host->StartCoroutine(HoldForever(resumed));
  // No frame has run yet, so the local exists only because the task began at once.
  EXPECT_EQ(Counted::live, 1);
  engine().Destroy(object);
  engine().Frame();
  EXPECT_EQ(Counted::live, 0);
  engine::RunSeconds(engine(), 2);
  EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, DeactivatingTheObjectDropsItsTasks) {
  bool resumed = false;
  host->StartCoroutine(HoldForever(resumed));
  object->SetActive(false);
  // No frame is run first: unlike the test of destruction above, deactivating must drop the task
  // immediately.
  EXPECT_EQ(Counted::live, 0);
}

TEST_F(TaskTest, StopCoroutineDropsOneTask) {
  bool a = false, b = false;
  auto first = host->StartCoroutine(HoldForever(a));
  host->StartCoroutine(HoldForever(b));
  host->StopCoroutine(first);
  EXPECT_EQ(Counted::live, 1);
  EXPECT_FALSE(first.running());
}

Task DeactivateSelf(engine::GameObject* o, bool& after) {
  Counted local;
  co_await engine::NextFrame();
  o->SetActive(false);  // drops this very task: it must not be destroyed while it runs
  after = true;
  // The task was already dropped but was still running. It may be destroyed once it suspends here,
  // and its local goes with it.
  co_await engine::NextFrame();
  ADD_FAILURE() << "a dropped task was resumed";
}

TEST_F(TaskTest, ATaskThatDeactivatesItsOwnObjectIsDroppedOnceItSuspends) {
  bool after = false;
  host->StartCoroutine(DeactivateSelf(object, after));
  // The first frame resumes the task and drops it; the other two give a wrong second resumption
  // the chance to show.
  engine::RunFrames(engine(), 3);
  EXPECT_TRUE(after);
  EXPECT_EQ(Counted::live, 0);
}

TEST_F(TaskTest, FinishedTasksAreFreed) {
  int value = 0;
  host->StartCoroutine(Inner(value));
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(value, 42);
  bool resumed = false;
  // Starting another task after the first has finished checks that clearing away the old one
  // leaves the host able to run more.
  auto handle = host->StartCoroutine(HoldForever(resumed));
  EXPECT_TRUE(handle.running());
}

}  // namespace

}  // namespace fpsclient
