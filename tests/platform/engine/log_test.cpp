/*
 * Checks what reaches a log's sinks: lines written before a sink was added, and lines too long to
 * keep whole. MemorySink stores its entries, so the tests write through the log and then read back
 * text and level. An Engine's log replays its early lines to sinks added before the first frame.
 * Long text is cut to a fixed number of bytes and followed by its full length, both by Write and
 * by CutForLog.
 */
#include "fpsclient/platform/engine/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient {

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
  // first joined between the two lines and second after both, yet each must hold both lines once:
  // the replay to second must not reach first again.
  for (auto* sink : {first.get(), second.get()}) {
    EXPECT_EQ(Count(*sink, "started"), 1);
    EXPECT_EQ(Count(*sink, "setting up"), 1);
    EXPECT_EQ(sink->entries.front().level, engine::LogLevel::Warning);
  }
  // This frame closes the replay, so late gets only what is written after it joins.
  engine::RunFrames(e, 1);
  const engine::Subscription c = e.log().AddSink(late);
  e.log().Write(engine::LogLevel::Normal, "playing");
  ASSERT_EQ(late->entries.size(), 1u);
  EXPECT_EQ(late->entries[0].text, "playing");
  EXPECT_EQ(Count(*first, "playing"), 1);
}

TEST(LogTest, ALineOfMegabytesIsKeptAsItsFirst64KiBAndItsLength) {
  engine::Log log;
  auto sink = std::make_shared<engine::MemorySink>();
  const engine::Subscription s = log.AddSink(sink);
  // 8 bytes of "Result: " and 1,048,576 of x: the note at the end must say 1048584.
  const std::string huge = "Result: " + std::string(1 << 20, 'x');
  log.Write(engine::LogLevel::Normal, huge);
  // A line that quotes its server text already cut keeps its words and that text's length.
  const std::string quoted = "Reply: " + engine::CutForLog(std::string(3 << 20, 'y'));
  log.Write(engine::LogLevel::Normal, quoted);
  ASSERT_EQ(sink->entries.size(), 2u);
  EXPECT_EQ(sink->entries[0].text, huge.substr(0, engine::kLogTextBytes) + " [... " +
                                       std::to_string(huge.size()) + " bytes in all]");
  EXPECT_EQ(sink->entries[1].text, quoted);
  EXPECT_TRUE(quoted.ends_with(" [... " + std::to_string(3 << 20) + " bytes in all]"));
}

TEST(LogTest, CutForLogKeepsShortTextWholeAndCutsLongTextAtTheStartOfACharacter) {
  const std::size_t limit = engine::kLogTextBytes;
  const std::string fits(limit, 'a');
  EXPECT_EQ(engine::CutForLog(fits), fits);
  // "é" is two bytes: the limit falls between them, so the cut moves to its start.
  const std::string accents = std::string(limit - 1, 'a') + "\xC3\xA9" + "tail";
  // The text is limit + 5 bytes long. The cut keeps limit - 1 of them, while the note gives the
  // full length.
  EXPECT_EQ(engine::CutForLog(accents), std::string(limit - 1, 'a') + " [... " +
                                            std::to_string(accents.size()) + " bytes in all]");
}

}  // namespace

}  // namespace fpsclient
