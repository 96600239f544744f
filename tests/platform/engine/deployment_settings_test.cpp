/*
 * Checks how deployment settings are read from JSON and from environment variables, and which
 * values are refused. Most tests pass a JSON object straight to FromJson, while the nesting test
 * goes through Load with a real file. ScopedEnv sets a variable that later FromJson calls in the
 * same scope pick up, so defaults are read before it is created. A refusal is judged by its
 * message, which must name the setting or the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fpsclient/platform/engine/deployment_settings.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

// Sets environment variables for one scope.
class ScopedEnv {
 public:
  // Keeps the pointer and not a copy, so the name must outlive the object; the callers pass
  // literals. The last argument of setenv makes it replace a value already there.
  ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

TEST(DeploymentSettingsChecks, AFileNestedThousandsDeepIsRefusedNotACrash) {
  testing_support::TempFolder folder;
  const std::string file = folder.path() + "/config.json";
  // Far beyond the limit of 64, and deep enough to strain the stack of a parser that calls itself
  // for each level. The brackets are balanced, so depth is the only thing to refuse.
  const int depth = 12000;
  std::ofstream(file) << R"({"loginSettings":)" << std::string(depth, '[')
                      << std::string(depth, ']') << "}";
  auto s = engine::DeploymentSettings::Load(file);
  ASSERT_FALSE(s);
  const std::string& error = s.error().message;
  EXPECT_NE(error.find("config.json"), std::string::npos) << error;
  EXPECT_NE(error.find("nests deeper than 64"), std::string::npos) << error;
}

TEST(DeploymentSettingsChecks, ATimeOutThatIsNotASaneNumberOfSecondsIsRefused) {
  struct Case {
    const char* environment;  // the value given by FPSCLIENT_HTTPTIMEOUTSECONDS
    const char* named;
  };
  // The second text is the number as the message prints it, which can differ from what was typed:
  // 1e300 comes back as 1e+300. NaN needs its own case because it fails every comparison, so a
  // test for "too small or too large" would let it through.
  for (const Case& c :
       {Case{"1e300", "1e+300"}, Case{"inf", "inf"}, Case{"-inf", "-inf"}, Case{"nan", "nan"},
        Case{"0", "0"}, Case{"-1", "-1"}, Case{"3601", "3601"}}) {
    SCOPED_TRACE(c.environment);
    ScopedEnv env("FPSCLIENT_HTTPTIMEOUTSECONDS", c.environment);
    auto s = engine::DeploymentSettings::FromJson(nlohmann::json::object());
    ASSERT_FALSE(s);
    const std::string& error = s.error().message;
    EXPECT_NE(error.find(std::string("httpTimeoutSeconds must be more than 0 and at most "
                                     "3600, not ") +
                         c.named),
              std::string::npos)
        << error;
  }
  // The upper bound itself is allowed: 3600 passes where 3601 was refused. The loop's variable is
  // already unset here, so the value comes from the JSON.
  auto edge = engine::DeploymentSettings::FromJson({{"httpTimeoutSeconds", 3600}});
  ASSERT_TRUE(edge) << edge.error().message;
  EXPECT_EQ(edge->httpTimeoutSeconds, 3600);
  EXPECT_FALSE(engine::DeploymentSettings::FromJson({{"httpTimeoutSeconds", 1e300}}));
}

TEST(DeploymentSettingsChecks, TheAnswerSizeLimitIsAWholeNumberOfBytesUpToOneGiB) {
  auto standard = engine::DeploymentSettings::FromJson(nlohmann::json::object());
  ASSERT_TRUE(standard) << standard.error().message;
  // 32 << 20 is 33554432 bytes, or 32 MiB.
  EXPECT_EQ(standard->maxResponseBytes, 32 << 20);
  // 2147483648.0 is a whole number but one more than a 32-bit signed integer holds, so the range
  // has to be checked before any narrowing. 1.5 is in range and is refused for its fraction.
  for (const nlohmann::json& bad : {nlohmann::json(0), nlohmann::json(-5), nlohmann::json(1.5),
                                    nlohmann::json(1e300), nlohmann::json(2147483648.0)}) {
    SCOPED_TRACE(bad.dump());
    auto s = engine::DeploymentSettings::FromJson({{"maxResponseBytes", bad}});
    ASSERT_FALSE(s);
    const std::string& error = s.error().message;
    EXPECT_NE(error.find("maxResponseBytes must be a whole number from 1 to 1073741824"),
              std::string::npos)
        << error;
  }
  ScopedEnv env("FPSCLIENT_MAXRESPONSEBYTES", "4096");
  auto set = engine::DeploymentSettings::FromJson(nlohmann::json::object());
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_EQ(set->maxResponseBytes, 4096);
}

TEST(DeploymentSettingsChecks, TheSwarmsShardCountIsAWholeNumberFromOneAndTheEnvironmentSetsIt) {
  auto standard = engine::DeploymentSettings::FromJson(nlohmann::json::object());
  ASSERT_TRUE(standard) << standard.error().message;
  EXPECT_EQ(standard->swarmShards, 1);
  // The text "3" is refused in JSON, although the environment, which can hold nothing but text,
  // sets the count with "12" below.
  for (const nlohmann::json& bad : {nlohmann::json(0), nlohmann::json(-2), nlohmann::json(2.5),
                                    nlohmann::json(1e9), nlohmann::json("3")}) {
    SCOPED_TRACE(bad.dump());
    auto s = engine::DeploymentSettings::FromJson({{"swarmShards", bad}});
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().message.find("swarmShards"), std::string::npos) << s.error().message;
  }
  ScopedEnv env("FPSCLIENT_SWARMSHARDS", "12");
  auto set = engine::DeploymentSettings::FromJson(nlohmann::json::object());
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_EQ(set->swarmShards, 12);
}

TEST(DeploymentSettingsChecks, TheEnvironmentSetsALoginSwitchTheFileLeavesOut) {
  ScopedEnv flag("FPSCLIENT_LOGINSETTINGS_CHECKBANINGAME", "false");
  ScopedEnv number("FPSCLIENT_LOGINSETTINGS_BANCHECKINTERVAL", "3");
  ScopedEnv text("FPSCLIENT_LOGINSETTINGS_AFTERLOGINSCENE", "Lobby");
  auto s = engine::DeploymentSettings::FromJson({{"loginSettings", {{"detectBan", false}}}});
  ASSERT_TRUE(s) << s.error().message;
  // The file's own detectBan stays, and the variables are added beside it with types taken from
  // their text: false becomes a boolean, 3 a number and Lobby a string.
  EXPECT_EQ(s->loginSettings, nlohmann::json({{"detectBan", false},
                                              {"checkBanInGame", false},
                                              {"banCheckInterval", 3.0},
                                              {"afterLoginScene", "Lobby"}}));
  // With no loginSettings in the JSON, the section is still made and holds just the three values
  // from the environment.
  auto none = engine::DeploymentSettings::FromJson(nlohmann::json::object());
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(none->loginSettings.size(), 3u);
}

}  // namespace

}  // namespace fpsclient
