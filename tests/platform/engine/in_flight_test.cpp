/*
 * Checks how an InFlight guard marks a member of a component while a task runs and undoes the mark
 * when the guard goes. Sender's task holds two guards, one counting in an int and one setting a
 * bool, and the tests end that task in different ways: by running out, returning early, being
 * stopped or having its object deactivated. The last test holds a guard outside a task, past the
 * life of its component.
 */
#include "fpsclient/platform/engine/in_flight.h"
#include "fpsclient/platform/engine/runner.h"

#include <gtest/gtest.h>

#include <optional>

#include "fpsclient/platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

class Sender : public engine::Behaviour {
 public:
  // A request-like task: marks both members across a wait of one second.
  engine::Task Send(bool stopEarly = false, bool keep = false) {
    // The counter is marked before the early return and the flag after it, so a task that stops
    // early has only the counter to undo.
    const engine::InFlight running(this, &Sender::running);
    if (stopEarly) co_return;
    engine::InFlight sending(this, &Sender::sending);
    if (keep) sending.Keep();
    co_await engine::WaitSeconds(1);
  }

  bool sending = false;
  int running = 0;
};

class InFlightTest : public testing_support::EngineTest {
 protected:
  void SetUp() override { sender = engine().CreateObject("sender")->AddComponent<Sender>(); }
  Sender* sender = nullptr;
};

TEST_F(InFlightTest, MarksLastFromTheStartOfTheTaskToItsEnd) {
  sender->StartCoroutine(sender->Send());
  sender->StartCoroutine(sender->Send());
  EXPECT_TRUE(sender->sending);
  EXPECT_EQ(sender->running, 2);
  engine::RunSeconds(engine(), 0.5);
  EXPECT_EQ(sender->running, 2);
  // Brings the total to 1.5 seconds, past the one-second wait, so both tasks have ended.
  engine::RunSeconds(engine(), 1);
  EXPECT_FALSE(sender->sending);
  EXPECT_EQ(sender->running, 0);
}

TEST_F(InFlightTest, AnEarlyReturnUndoesOnlyWhatWasMarked) {
  sender->sending = true;  // another request's flag: an early return must leave it alone
  sender->StartCoroutine(sender->Send(/*stopEarly=*/true));
  EXPECT_EQ(sender->running, 0);
  EXPECT_TRUE(sender->sending);
}

TEST_F(InFlightTest, ADroppedTaskUndoesItsMarks) {
  const engine::TaskHandle stopped = sender->StartCoroutine(sender->Send());
  sender->StopCoroutine(stopped);
  EXPECT_FALSE(sender->sending);
  EXPECT_EQ(sender->running, 0);

  sender->StartCoroutine(sender->Send());
  sender->gameObject()->SetActive(false);
  EXPECT_FALSE(sender->sending);
  EXPECT_EQ(sender->running, 0);
}

TEST_F(InFlightTest, AKeptFlagStaysSetWhileTheCounterIsUndone) {
  sender->StartCoroutine(sender->Send(/*stopEarly=*/false, /*keep=*/true));
  engine::RunSeconds(engine(), 2);
  EXPECT_TRUE(sender->sending);
  EXPECT_EQ(sender->running, 0);
}

TEST_F(InFlightTest, NothingIsTouchedOnceTheComponentIsGone) {
  // The optional lets the test choose when the guard ends: after Frame has carried out the
  // destroy.
  std::optional<engine::InFlight<Sender, int>> outliving;
  outliving.emplace(sender, &Sender::running);
  engine().Destroy(sender->gameObject());
  engine().Frame();
  outliving.reset();  // under the address sanitizer a write here would be reported
  SUCCEED();
}

}  // namespace

}  // namespace fpsclient
