/*
 * Checks the life of a Subscription, the handle returned when a listener is added to an event or a
 * sink to a log. The listener or sink stays attached while the handle lives and goes when it is
 * reset or destroyed. Moving the handle passes that duty on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

namespace {

TEST(SubscriptionTest, AListenerStaysUntilItsSubscriptionGoes) {
  engine::Event<int> event;
  std::vector<int> heard;
  event.AddPersistentListener([&](int v) { heard.push_back(v); });
  {
    // The negated value shows which listener ran, and in what order: 1 before -1 means the one
    // added first is called first.
    const engine::Subscription subscribed = event.AddListener([&](int v) { heard.push_back(-v); });
    event.Invoke(1);
  }
  event.Invoke(2);
  EXPECT_EQ(heard, (std::vector<int>{1, -1, 2}));
  EXPECT_EQ(event.count(), 1u);
}

TEST(SubscriptionTest, MovingASubscriptionKeepsOneListenerAndResetRemovesIt) {
  engine::Event<> event;
  int heard = 0;
  engine::Subscription kept;
  {
    engine::Subscription first = event.AddListener([&] { ++heard; });
    // The moved-from handle is destroyed at the end of this scope and must not take the listener
    // with it.
    kept = std::move(first);
  }
  event.Invoke();
  kept.Reset();
  event.Invoke();
  EXPECT_EQ(heard, 1);
}

TEST(SubscriptionTest, ASubscriptionMayOutliveWhatItListensTo) {
  engine::Subscription toEvent, toLog;
  // The test holds its own share of the sink, so the lines can still be read after the log is
  // gone.
  auto sink = std::make_shared<engine::MemorySink>();
  {
    engine::Event<> event;
    toEvent = event.AddListener([] {});
    engine::Log log;
    toLog = log.AddSink(sink);
    log.Write(engine::LogLevel::Normal, "kept");
  }
  toEvent.Reset();  // nothing left to remove: must not touch the gone event or log
  toLog.Reset();
  EXPECT_TRUE(sink->Contains("kept"));
}

TEST(SubscriptionTest, ALogSinkGetsLinesOnlyWhileSubscribed) {
  engine::Log log;
  auto sink = std::make_shared<engine::MemorySink>();
  // The optional lets the test end the subscription by destroying it at a chosen point.
  std::optional<engine::Subscription> subscribed = log.AddSink(sink);
  log.Write(engine::LogLevel::Warning, "first");
  subscribed.reset();
  log.Write(engine::LogLevel::Warning, "second");
  EXPECT_TRUE(sink->Contains("first"));
  EXPECT_FALSE(sink->Contains("second"));
}

}  // namespace

}  // namespace fpsclient
