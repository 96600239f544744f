/*
 * Checks how stored settings behave when settings.json cannot be fully read or cannot be saved.
 * The reading tests plant a file in the fixture's data folder, restart the engine so that it
 * loads, and look at the values and at files kept aside under names starting with
 * settings.json.corrupt-. What could not be read must survive there untouched while the engine
 * carries on and can save again. The last test covers saving: a change that cannot reach the disk
 * must not show in memory either.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/local_file.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

class StoredSettingsFileTest : public testing_support::EngineTest {
 protected:
  std::string SettingsPath() const { return data_.path() + "/settings.json"; }
  void WriteSettings(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Restart() reads it.
    std::ofstream(SettingsPath()) << text;
    Restart();
  }
  // The files kept aside, with their contents.
  std::vector<std::string> KeptAside() const {
    // A directory is listed in no fixed order, so comparing this result with a list is dependable
    // only for one file or none.
    std::vector<std::string> texts;
    for (auto& entry : std::filesystem::directory_iterator(data_.path())) {
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // prefix test. The rest of the name varies.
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
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 2));
  Restart();
  EXPECT_EQ(engine().settings().GetInt("TutorialComplete"), 2);
  // Still one file after another restart: the settings saved since then were read normally and not
  // set aside as well.
  EXPECT_EQ(KeptAside(), std::vector<std::string>{"{ half a fi"});
}

TEST_F(StoredSettingsFileTest, ValuesItCannotKeepAreNamedAndTheFileKeptAside) {
  // None of these is a string or an int: the first two lie outside the 32-bit range, the others
  // are a fraction, a boolean, an array and an object.
  for (const char* value : {"10000000000", "-2147483649", "1.5", "true", "[1]", "{\"a\":1}"}) {
    SCOPED_TRACE(value);
    // Each value starts from an empty folder, otherwise the files kept aside in earlier passes
    // would be counted in this one.
    std::filesystem::remove_all(data_.path());
    std::filesystem::create_directories(data_.path());
    const std::string text = std::string(R"({"big":)") + value + R"(,"name":"kept","n":-7})";
    WriteSettings(text);
    EXPECT_FALSE(engine().settings().HasKey("big"));
    // The value is dropped, not clamped or cut down, so the caller's default applies while the
    // file's other keys load as usual.
    EXPECT_EQ(engine().settings().GetInt("big", 42), 42);
    EXPECT_EQ(engine().settings().GetString("name"), "kept");
    EXPECT_EQ(engine().settings().GetInt("n"), -7);
    EXPECT_TRUE(Logged("(big)"));
    // The kept file is the full original text, so the value left out of the settings can still be
    // recovered from it.
    EXPECT_EQ(KeptAside(), std::vector<std::string>{text});
  }
}

TEST_F(StoredSettingsFileTest, IntegersAtTheEdgesOfTheRangeReadBackExactly) {
  WriteSettings(R"({"max":2147483647,"min":-2147483648})");
  EXPECT_EQ(engine().settings().GetInt("max"), 2147483647);
  EXPECT_EQ(engine().settings().GetInt("min"), -2147483647 - 1);
  // Both ends of the range are allowed values, so nothing was dropped and there is nothing to keep
  // aside.
  EXPECT_TRUE(KeptAside().empty());
}

TEST_F(StoredSettingsFileTest, AFileNoSettingsCanBeReadFromIsKeptAsideAndTheRunStartsFresh) {
  struct Case {
    std::string what;
    std::function<void(const std::string&)> make;
    std::string why;
  };
  // Opening a FIFO to read normally waits until someone writes to it, so startup has to recognise
  // one without hanging. The other two are regular files that begin with a usable key, to show
  // that nothing is taken from a file that is refused.
  const Case cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       "not a regular file"},
      {"larger than a settings file",
       [](const std::string& path) {
         std::ofstream(path) << R"({"TutorialComplete": 1})";
         // Growing the file fills it with zero bytes up to exactly one byte over the limit.
         std::filesystem::resize_file(path, engine::kSettingsFileLimit + 1);
       },
       "larger than"},
      {"nested too deep",
       [](const std::string& path) {
         // A hundred nested arrays, all properly closed: the text is valid JSON and only its
         // depth, beyond 64, is the reason to refuse it.
         std::ofstream(path) << R"({"TutorialComplete": 1, "deep": )" << std::string(100, '[')
                             << std::string(100, ']') << "}";
       },
       "nests deeper than 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data_.path());
    std::filesystem::create_directories(data_.path());
    c.make(SettingsPath());
    // Noted before the restart, since that moves the file away. The kept entry must be of the same
    // kind, so a FIFO is still a FIFO and not a copy of its contents.
    const auto kind = std::filesystem::symlink_status(SettingsPath()).type();
    Restart();
    EXPECT_TRUE(Logged(c.why));
    EXPECT_TRUE(Logged("kept them as " + SettingsPath() + ".corrupt-"));
    EXPECT_FALSE(engine().settings().HasKey("TutorialComplete"));
    std::vector<std::filesystem::path> kept;
    // Only paths are gathered here. KeptAside() would open each entry to read it, and on the FIFO
    // that would wait for a writer.
    for (auto& entry : std::filesystem::directory_iterator(data_.path())) {
      if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0)
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::filesystem::symlink_status(kept[0]).type(), kind);
    ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 2));
    Restart();
    EXPECT_EQ(engine().settings().GetInt("TutorialComplete"), 2);
  }
}

TEST_F(StoredSettingsFileTest, AChangeThatCannotBeSavedIsReportedAndNotMade) {
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 1));
  ASSERT_TRUE(engine().settings().SetString("name", "Asha"));
  // A folder in the file's place: the save cannot replace it, whoever runs the test.
  std::filesystem::remove(SettingsPath());
  // The folder holds another one, so neither a rename over it nor a plain remove can clear the way
  // for the save.
  std::filesystem::create_directories(SettingsPath() + "/inside");
  engine::StoredSettings& settings = engine().settings();
  struct Case {
    std::string what;
    std::function<engine::Result<void>()> change;
  };
  // The what field doubles as the key list expected in the message, joined by a comma when several
  // keys change at once. In that last case neither key may be changed, not even the new one.
  const Case cases[] = {
      {"TutorialComplete", [&] { return settings.SetInt("TutorialComplete", 2); }},
      {"name", [&] { return settings.SetString("name", "Ravi"); }},
      {"name", [&] { return settings.DeleteKey("name"); }},
      {"TutorialComplete, coins",
       [&] {
         return settings.SetValues({{"TutorialComplete", 3}, {"coins", 500}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Result<void> changed = c.change();
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().code, engine::ErrorCode::Io);
    EXPECT_NE(changed.error().message.find("Cannot store " + c.what), std::string::npos)
        << changed.error().message;
    EXPECT_NE(changed.error().message.find(SettingsPath()), std::string::npos);
    // The old values must still be read after each failure, and the following cases start from
    // them as well.
    EXPECT_EQ(settings.GetInt("TutorialComplete"), 1);
    EXPECT_EQ(settings.GetString("name"), "Asha");
    EXPECT_FALSE(settings.HasKey("coins"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(SettingsPath() + "/inside"));
}

}  // namespace

}  // namespace fpsclient
