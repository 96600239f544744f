// The two guards every reader of outside input goes through: a local file is read only when it
// is a regular file within its limit, and JSON text is refused when it nests too deep, before
// anything is built from it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/local_file.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

std::string Nested(int depth, std::string_view inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonNesting, CountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string text;
    int limit;
    bool accepted;
  };
  const Case cases[] = {
      {"1", 0, true},
      {"[]", 1, true},
      {"[[]]", 1, false},
      {Nested(64), 64, true},
      {Nested(65), 64, false},
      {R"({"a":"[[[[[[[[","b":{}})", 2, true},   // brackets inside a string
      {R"({"a":"\"[[[[","b":[]})", 2, true},     // an escaped quote does not end the string
      {R"({"a":"\\",  "b":[[[]]]})", 3, false},  // an escaped backslash does
      {"]]]]][[[", 2, false},                    // closes first cannot buy depth
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(engine::json::CheckNesting(c.text, c.limit)), c.accepted)
        << c.text << " limit " << c.limit;
  }
}

TEST(JsonNesting, AHundredThousandLevelsBeforeAnotherMemberAreRefusedNotParsed) {
  const std::string text = R"({"a":)" + Nested(100000) + R"(,"status":1})";
  auto doc = engine::json::Parse<nlohmann::ordered_json>(text);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().code, engine::ErrorCode::TooLarge);
  EXPECT_NE(doc.error().message.find("deeper than 64"), std::string::npos);

  auto bad = engine::json::Parse<nlohmann::json>("{\"a\":");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, engine::ErrorCode::Malformed);
  auto good = engine::json::Parse<nlohmann::json>(R"({"status":1})");
  ASSERT_TRUE(good);
  EXPECT_EQ((*good)["status"], 1);
}

TEST(LocalFile, ReadsARegularFileWithinItsLimit) {
  testing_support::TempFolder folder;
  const std::string path = folder.path() + "/f.json";
  std::ofstream(path) << "0123456789";
  auto text = engine::ReadLocalFile(path, 10);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "0123456789");
}

TEST(LocalFile, RefusesWhatIsMissingTooLargeOrNotAFile) {
  testing_support::TempFolder folder;
  const std::string big = folder.path() + "/big";
  std::ofstream(big) << std::string(11, 'x');
  const std::string fifo = folder.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::string path;
    engine::ErrorCode code;
  };
  const Case cases[] = {
      {folder.path() + "/none", engine::ErrorCode::Missing},
      {big, engine::ErrorCode::TooLarge},
      {fifo, engine::ErrorCode::Io},  // would block forever if it were opened as a file
      {folder.path(), engine::ErrorCode::Io},
  };
  for (const auto& c : cases) {
    auto text = engine::ReadLocalFile(c.path, 10);
    ASSERT_FALSE(text) << c.path;
    EXPECT_EQ(text.error().code, c.code) << c.path;
    EXPECT_NE(text.error().message.find(c.path), std::string::npos) << text.error().message;
  }
}

}  // namespace

}  // namespace fpsclient
