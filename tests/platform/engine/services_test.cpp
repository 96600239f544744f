/*
 * Checks the engine services that deal in text and files: records written to and read from JSON,
 * rich-text tags, the log file, stored settings, named resources and deployment settings. The
 * record tests use two local structs, one nested in the other both directly and inside a vector.
 * Tests outside the fixture make a temporary folder when they need a file, while those on
 * StoredSettingsTest use the fixture's engine and data folder and call Restart() to see what
 * really reached the disk. Bad JSON is judged by its error code, and for deployment settings also
 * by pieces of the message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "fpsclient/platform/engine/deployment_settings.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/record_json.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

struct Inner {
  int n = 0;
};
FPS_RECORD(Inner, n)

struct Outer {
  std::string name;
  int count = 0;
  Inner inner;
  // A list of records, so that both the array and the conversion of its elements come under test.
  std::vector<Inner> list;
  double ratio = 0;
};
// The exact text expected by the first test follows this member order, so reordering the names
// means changing that text as well.
FPS_RECORD(Outer, name, count, inner, list, ratio)

TEST(RecordJson, WritesMembersInDeclarationOrder) {
  Outer o{"x", 2, {3}, {{4}, {5}}, 0.5};
  // The whole text is compared, so the default form must also stay free of spaces and line breaks.
  EXPECT_EQ(engine::json::Write(o),
            R"({"name":"x","count":2,"inner":{"n":3},"list":[{"n":4},{"n":5}],"ratio":0.5})");
}

TEST(RecordJson, ReadingIgnoresUnknownMembersAndKeepsDefaultsOfMissingOnes) {
  auto o =
      engine::json::Read<Outer>(R"({"count":7,"extra":[1,2],"inner":{"n":1,"m":2},"name":null})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->count, 7);
  EXPECT_EQ(o->inner.n, 1);
  // A null for a string leaves the default in place instead of counting as a wrong type.
  EXPECT_EQ(o->name, "");
  EXPECT_TRUE(o->list.empty());
}

TEST(RecordJson, TextThatIsNotARecordReadsAsNoneWithTheReason) {
  using engine::ErrorCode;
  // Deep enough to overflow the stack once built, with a member after it.
  const std::string deep =
      R"({"list":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"count":1})";
  // Empty text, broken text and valid JSON whose top level is not an object are Malformed; an
  // object with a member that does not fit is WrongType. For integers that includes range:
  // 3000000000 is above 2147483647, -2147483649 is one below the minimum, and 1e10 is whole but
  // too large. 18446744073709551615 is 2^64 - 1, which would turn into -1 if it were simply cut
  // down to an int.
  const std::pair<std::string, ErrorCode> cases[] = {
      {"", ErrorCode::Malformed},
      {"not json", ErrorCode::Malformed},
      {"[1,2]", ErrorCode::Malformed},
      {"42", ErrorCode::Malformed},
      {R"({"count":"seven"})", ErrorCode::WrongType},
      {R"({"list":{"n":1}})", ErrorCode::WrongType},
      {R"({"count":3000000000})", ErrorCode::WrongType},
      {R"({"count":-2147483649})", ErrorCode::WrongType},
      {R"({"count":1e10})", ErrorCode::WrongType},
      {R"({"inner":{"n":18446744073709551615}})", ErrorCode::WrongType},
      {deep, ErrorCode::TooLarge},
  };
  for (const auto& [text, code] : cases) {
    auto o = engine::json::Read<Outer>(text);
    // The deep case is over 200000 characters long, so only the first 60 go into a failure
    // message.
    ASSERT_FALSE(o) << text.substr(0, 60);
    EXPECT_EQ(o.error().code, code) << text.substr(0, 60) << ": " << o.error().message;
  }
}

TEST(RecordJson, WholeNumbersAtTheEdgesOfTheirRangeAreRead) {
  // 7.0 is written as a fraction but has a whole value, so it is accepted as 7. The minimum is
  // spelled -2147483647 - 1 because 2147483648 by itself does not fit an int.
  const std::pair<const char*, int> cases[] = {
      {R"({"count":2147483647})", 2147483647},
      {R"({"count":-2147483648})", -2147483647 - 1},
      {R"({"count":7.0})", 7},
  };
  for (const auto& [text, count] : cases) {
    auto o = engine::json::Read<Outer>(text);
    ASSERT_TRUE(o) << text;
    EXPECT_EQ(o->count, count) << text;
  }
}

TEST(RecordJson, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  Outer o;
  // The byte FF never occurs in UTF-8. It must come out as U+FFFD, the bytes EF BF BD, and not
  // make the write fail.
  o.name = "z\xFF";
  const std::string text = engine::json::Write(o, /*pretty=*/true);
  EXPECT_NE(text.find("\"name\": \"z\xEF\xBF\xBD\""), std::string::npos) << text;
}

TEST(RichText, TagsAreStrippedOrTurnedIntoColours) {
  EXPECT_EQ(engine::StripRichText("login<color=red><b> JSON REQUEST - </b></color>{}"),
            "login JSON REQUEST - {}");
  // A lone < and a tag that is not known are ordinary text and pass through unchanged.
  EXPECT_EQ(engine::StripRichText("a < b and <unknown> stay"), "a < b and <unknown> stay");
  // ESC[1m switches bold on and ESC[0m resets the style.
  EXPECT_EQ(engine::RichTextToAnsi("<b>x</b>"), "\x1b[1mx\x1b[0m");
}

TEST(FileSink, AppendsPlainLinesWithTheirLevel) {
  engine::TempFolder folder;
  const std::string path = folder.path() + "/client.log";
  {
    // The inner scope destroys this sink, so its file is closed before the path is opened again.
    engine::FileSink sink(path);
    sink.Write({engine::LogLevel::Warning, "<color=red>Loading</color> next"});
    sink.Write({engine::LogLevel::Normal, "done"});
  }
  // A second sink on the same path must add to the two earlier lines, not truncate them.
  engine::FileSink(path).Write({engine::LogLevel::Error, "again"});
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "warning\tLoading next\nnormal\tdone\nerror\tagain\n");
}

class StoredSettingsTest : public testing_support::EngineTest {};

TEST_F(StoredSettingsTest, ValuesSurviveARestartAndTheFileIsReplacedWhole) {
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 1));
  // The quote inside the value checks escaping on the way to the file and back.
  ASSERT_TRUE(engine().settings().SetString("name", "p\"q"));
  Restart();
  EXPECT_EQ(engine().settings().GetInt("TutorialComplete"), 1);
  EXPECT_EQ(engine().settings().GetString("name"), "p\"q");
  EXPECT_FALSE(engine().settings().HasKey("missing"));
  // The key exists but holds a string, so the caller's default of -1 comes back.
  EXPECT_EQ(engine().settings().GetInt("name", -1), -1);
  EXPECT_FALSE(std::filesystem::exists(engine().settings().path() + ".tmp"));
  ASSERT_TRUE(engine().settings().DeleteKey("name"));
  Restart();
  EXPECT_FALSE(engine().settings().HasKey("name"));
}

TEST_F(StoredSettingsTest, AnUnreadableFileStartsEmpty) {
  { std::ofstream(data_.path() + "/settings.json") << "{ half a fi"; }
  // The broken file was written behind a running engine, so it takes a restart for it to be read.
  Restart();
  EXPECT_FALSE(engine().settings().HasKey("TutorialComplete"));
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 2));
  Restart();
  EXPECT_EQ(engine().settings().GetInt("TutorialComplete"), 2);
}

TEST_F(StoredSettingsTest, ResourcesLoadByNameAndRefusePaths) {
  { std::ofstream(data_.path() + "/Asset.json") << R"({"b":1,"a":2})"; }
  engine::Resources resources(data_.path());
  auto doc = resources.Load("Asset");
  ASSERT_TRUE(doc);
  // b stays ahead of a: the loaded document keeps the file's member order and does not sort it.
  EXPECT_EQ(doc->dump(), R"({"b":1,"a":2})");
  EXPECT_FALSE(resources.Load("../Asset"));
  EXPECT_FALSE(resources.Load("Missing"));
}

TEST(DeploymentSettings, TheEnvironmentOverridesTheFileKeyByKey) {
  engine::TempFolder folder;
  const std::string file = folder.path() + "/config.json";
  {
    std::ofstream(file) << R"({"apiBaseURL":"https://a/api/","apiKey":"fromfile",
      "loginServer":{"hostPath":"https://l/game","secretKey":"s1"},"httpTimeoutSeconds":12})";
  }
  // A variable's name is FPSCLIENT_ followed by the key path in upper case, with an underscore
  // between levels: loginServer.secretKey becomes FPSCLIENT_LOGINSERVER_SECRETKEY.
  setenv("FPSCLIENT_APIKEY", "fromenv", 1);
  setenv("FPSCLIENT_LOGINSERVER_SECRETKEY", "s2", 1);
  // Environment values are text, so "5" has to be converted to reach the numeric setting.
  setenv("FPSCLIENT_HTTPTIMEOUTSECONDS", "5", 1);
  auto s = engine::DeploymentSettings::Load(file);
  // Cleared before the first assertion, because a failing ASSERT_TRUE leaves the test at once and
  // the variables would then reach later tests in the same process.
  unsetenv("FPSCLIENT_APIKEY");
  unsetenv("FPSCLIENT_LOGINSERVER_SECRETKEY");
  unsetenv("FPSCLIENT_HTTPTIMEOUTSECONDS");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->apiBaseURL, "https://a/api/");
  EXPECT_EQ(s->apiKey, "fromenv");
  // Overriding secretKey must not wipe the rest of loginServer, so hostPath still comes from the
  // file.
  EXPECT_EQ(s->loginServer.hostPath, "https://l/game");
  EXPECT_EQ(s->loginServer.secretKey, "s2");
  EXPECT_EQ(s->httpTimeoutSeconds, 5);
}

TEST(DeploymentSettings, AFileThatDoesNotReadSaysWhyByCodeAndNamesTheFile) {
  engine::TempFolder folder;
  struct Case {
    const char* name;
    const char* text;  // null: no such file
    engine::ErrorCode code;
    const char* says;
  };
  const Case cases[] = {
      {"none.json", nullptr, engine::ErrorCode::Missing, "no such file"},
      {"broken.json", "{\"apiKey\":", engine::ErrorCode::Malformed, "not valid JSON"},
      {"list.json", "[1]", engine::ErrorCode::Malformed, "must be a JSON object"},
      {"number.json", "{\"apiKey\":7}", engine::ErrorCode::WrongType, "wrong type: apiKey"},
      {"scripts.json", "{\"loginServer\":{\"scripts\":{\"Login\":1}}}",
       engine::ErrorCode::WrongType, "loginServer.scripts"},
  };
  for (const Case& c : cases) {
    const std::string file = folder.path() + "/" + c.name;
    // With a null text nothing is written, so Load() meets a path that does not exist.
    if (c.text) std::ofstream(file) << c.text;
    auto s = engine::DeploymentSettings::Load(file);
    ASSERT_FALSE(s) << c.name;
    EXPECT_EQ(s.error().code, c.code) << c.name;
    EXPECT_NE(s.error().message.find(c.name), std::string::npos) << s.error().message;
    EXPECT_NE(s.error().message.find(c.says), std::string::npos) << s.error().message;
  }
}

}  // namespace

}  // namespace fpsclient
