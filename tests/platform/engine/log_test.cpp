#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/runner.h"
#include "platform/engine/temp_folder.h"

namespace {

int Count(const engine::MemorySink& sink, const std::string& text) {
  int n = 0;
  for (auto& entry : sink.entries)
    n += entry.text == text;
  return n;
}

TEST(LogTest, EverySinkAddedBeforeTheFirstFrameHearsTheStartOnceAndLaterOnesDoNot) {
  engine::TempFolder folder;
  engine::EngineOptions options;
  options.persistentDataPath = folder.path();
  engine::Engine e(options);
  e.log().Write(engine::LogLevel::Warning, "started");
  auto first = std::make_shared<engine::MemorySink>();
  auto second = std::make_shared<engine::MemorySink>();
  auto late = std::make_shared<engine::MemorySink>();
  const engine::Subscription a = e.log().AddSink(first);
  e.log().Write(engine::LogLevel::Normal, "setting up");
  const engine::Subscription b = e.log().AddSink(second);
  for (auto* sink : {first.get(), second.get()}) {
    EXPECT_EQ(Count(*sink, "started"), 1);
    EXPECT_EQ(Count(*sink, "setting up"), 1);
    EXPECT_EQ(sink->entries.front().level, engine::LogLevel::Warning);
  }
  engine::RunFrames(e, 1);
  const engine::Subscription c = e.log().AddSink(late);
  e.log().Write(engine::LogLevel::Normal, "playing");
  ASSERT_EQ(late->entries.size(), 1u);
  EXPECT_EQ(late->entries[0].text, "playing");
  EXPECT_EQ(Count(*first, "playing"), 1);
}

}  // namespace
