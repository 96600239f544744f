// fpsclient demo, end to end: the program starts its own local backend and plays the main menu's
// whole path against it, then a short match.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "program.h"

namespace {

class DemoCommandTest : public ::testing::Test {
 protected:
  testing_support::ProgramRun run_ = testing_support::RunFpsclient("", "demo");
  const testing_support::ProgramRun& run() const { return run_; }
};

TEST_F(DemoCommandTest, PlaysThePathFromStartUpToLogoutAndExitsZero) {
  ASSERT_EQ(run().status, 0) << run().out << run().err;
  const std::string& out = run().out;
  for (const char* text : {
           "== 1. Start-up and the version check ==",
           "gameVersionCheck Server Response - {\"status\":1",
           "== 2. Registration with a one-time code ==",
           "message \"User successfully registered. Please login\"",
           "== 4. A wrong password ==",
           "message \"Username/Password incorrect\"",
           "profile_balanceText  \"Balance\\nRs. 400\"",
           "MatchDetails  Won | vs Ravi Kumar | Rs. 40 | Entry fee: Rs. 20 | Date played: ",
           "message \"Not enough amount to withdraw\"",
           "\"amount\": 39000",
           "message \"Withdraw request placed\"",
           "Loading next scene: TutorialMode",
           "\"TutorialComplete\" is stored",
           "profile_balanceText  \"Balance\\nRs. 10\"",
           "message \"Deposit Rs. 20 or more to play\"",
           "Loading multiplayer mode",
           "requestGameSession Server Response - {\"status\":1,\"sessionId\":",
           "the backend took the entry fee: the wallet holds Rs. 90",
           "== 11. Logout ==",
           "== 12. A short match ==",
           "Player jumps from a platform with force 14",
           "ok  MatchMusic.volume = 1",
           "KillerHealthText  \"HEALTH: 63\"",
           "ok  ObjectPool/#2.active = false",
           "The multiplayer account: the login screen",
           "ok  LogText = \"Your account is not active yet, verify your email to active.\"",
           "ok  ReplyText = \"We found them: 50 coins are back.\"",
           "ok  LogText = \"Close ticket!\"",
           "ok  NameText = \"Asha_R\"",
           "ok  LogText = \"The reset key is not correct.\"",
           "ok  LogText = \"your password has been reset successfully,you can sign in now.\"",
           "no log line shows the reset key in the clear",
           "demo passed",
       }) {
    EXPECT_NE(out.find(text), std::string::npos) << "missing: " << text << "\n" << out;
  }
  EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b["), std::string::npos) << "colours only on a terminal";
}

TEST_F(DemoCommandTest, TheOneTimeCodeShowsOnlyOnTheBackendConsoleAndTheLogHoldsNoSecret) {
  const std::string& out = run().out;
  std::smatch code;
  ASSERT_TRUE(
      std::regex_search(out, code, std::regex("backend \\| one-time code for 9876543210: (\\d+)")))
      << out;
  std::istringstream lines(out);
  int shown = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(code[1].str()) == std::string::npos) continue;
    ++shown;
    EXPECT_EQ(line.rfind("    backend | ", 0), 0u) << "the code outside the text message: " << line;
  }
  EXPECT_EQ(shown, 1);
  for (const char* secret :
       {"the password", "the one-time code", "the API key", "the login server's secret key"}) {
    EXPECT_NE(out.find(std::string("ok  no log line shows ") + secret + " in the clear"),
              std::string::npos)
        << secret;
  }
  EXPECT_NE(out.find("\"password\": \"********\""), std::string::npos);
  EXPECT_NE(out.find("\"OTP\": \"********\""), std::string::npos);
}

}  // namespace
