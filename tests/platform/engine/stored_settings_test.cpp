#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace {

class StoredSettingsFileTest : public testing_support::EngineTest {
 protected:
  std::string SettingsPath() const { return data_.path() + "/settings.json"; }
  void WriteSettings(const std::string& text) {
    std::ofstream(SettingsPath()) << text;
    Restart();
  }
  // The files kept aside, with their contents.
  std::vector<std::string> KeptAside() const {
    std::vector<std::string> texts;
    for (auto& entry : std::filesystem::directory_iterator(data_.path())) {
      if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) != 0) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      texts.push_back(text.str());
    }
    return texts;
  }
};

TEST_F(StoredSettingsFileTest, AnUnreadableFileIsKeptAsideWithAWarningTheProgramSees) {
  WriteSettings("{ half a fi");
  EXPECT_TRUE(Logged("kept them as " + SettingsPath() + ".corrupt-"));
  EXPECT_EQ(KeptAside(), std::vector<std::string>{"{ half a fi"});
  engine().settings().SetInt("TutorialComplete", 2);
  Restart();
  EXPECT_EQ(engine().settings().GetInt("TutorialComplete"), 2);
  EXPECT_EQ(KeptAside(), std::vector<std::string>{"{ half a fi"});
}

TEST_F(StoredSettingsFileTest, ValuesItCannotKeepAreNamedAndTheFileKeptAside) {
  for (const char* value : {"10000000000", "-2147483649", "1.5", "true", "[1]", "{\"a\":1}"}) {
    SCOPED_TRACE(value);
    std::filesystem::remove_all(data_.path());
    std::filesystem::create_directories(data_.path());
    const std::string text = std::string(R"({"big":)") + value + R"(,"name":"kept","n":-7})";
    WriteSettings(text);
    EXPECT_FALSE(engine().settings().HasKey("big"));
    EXPECT_EQ(engine().settings().GetInt("big", 42), 42);
    EXPECT_EQ(engine().settings().GetString("name"), "kept");
    EXPECT_EQ(engine().settings().GetInt("n"), -7);
    EXPECT_TRUE(Logged("(big)"));
    EXPECT_EQ(KeptAside(), std::vector<std::string>{text});
  }
}

TEST_F(StoredSettingsFileTest, IntegersAtTheEdgesOfTheRangeReadBackExactly) {
  WriteSettings(R"({"max":2147483647,"min":-2147483648})");
  EXPECT_EQ(engine().settings().GetInt("max"), 2147483647);
  EXPECT_EQ(engine().settings().GetInt("min"), -2147483647 - 1);
  EXPECT_TRUE(KeptAside().empty());
}

}  // namespace
