// fpsclient demo, end to end: the program starts its own local backend and plays the chapters of
// scenarios/demo against it: the main menu's whole path, a short match, the lobby, the login
// server's account. The same folder plays as any scenarios do, through fpsclient run.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

// The member's initialiser plays the whole demo and waits for its end. The test framework builds a
// new fixture for each test, so each one pays for a full run of its own and shares no output with
// the others.
class DemoCommandTest : public ::testing::Test {
 protected:
  testing_support::ProgramRun run_ = testing_support::RunFpsclient("", "demo");
  const testing_support::ProgramRun& run() const { return run_; }
};

TEST_F(DemoCommandTest, PlaysThePathFromStartUpToLogoutAndExitsZero) {
  ASSERT_EQ(run().status, 0) << run().out << run().err;
  const std::string& out = run().out;
  // Each text is searched for from the start of the output, so the list proves that it was
  // printed, not in which order.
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
           "ok  \"TutorialComplete\" stores 1",
           "profile_balanceText  \"Balance\\nRs. 10\"",
           "message \"Deposit Rs. 20 or more to play\"",
           "Loading multiplayer mode",
           "requestGameSession Server Response - {\"status\":1,\"sessionId\":",
           "ok  the wallet of 9876543210 holds Rs. 90",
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
           "no log line shows the key mailed to asha.rao@example.com in the clear",
           "demo passed",
       }) {
    EXPECT_NE(out.find(text), std::string::npos) << "missing: " << text << "\n" << out;
  }
  // Catches a failed check in a chapter that the list above does not mention.
  EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b["), std::string::npos) << "colours only on a terminal";
}

TEST_F(DemoCommandTest, TheOneTimeCodeShowsOnlyOnTheBackendConsoleAndTheLogHoldsNoSecret) {
  const std::string& out = run().out;
  std::smatch code;
  // The code is taken from the backend's console line, so the test need not know it beforehand;
  // the first group holds its digits.
  ASSERT_TRUE(
      std::regex_search(out, code, std::regex("backend \\| one-time code for 9876543210: (\\d+)")))
      << out;
  std::istringstream lines(out);
  int shown = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(code[1].str()) == std::string::npos) continue;
    ++shown;
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a test of the prefix.
    EXPECT_EQ(line.rfind("    backend | ", 0), 0u) << "the code outside the text message: " << line;
  }
  // One line in all: the console's own. A second would mean the code was also logged or printed
  // elsewhere.
  EXPECT_EQ(shown, 1);
  // The demo makes these checks itself. Requiring their "ok" lines here means that a check dropped
  // from the scenarios fails this test.
  for (const char* secret :
       {"the password typed into passwordPotrait", "the one-time code texted to 9876543210",
        "the API key", "the login server's secret key"}) {
    EXPECT_NE(out.find(std::string("ok  no log line shows ") + secret + " in the clear"),
              std::string::npos)
        << secret;
  }
  // The masked fields prove that the requests with a password and a code were logged at all; an
  // empty log would hold no secret either.
  EXPECT_NE(out.find("\"password\": \"********\""), std::string::npos);
  EXPECT_NE(out.find("\"OTP\": \"********\""), std::string::npos);
}

// The printer tells a failed check and a step that cannot be done, and the demo ends there.
TEST(DemoPrinterTest, AFailureIsToldAndTheChaptersAfterAStepThatCannotBeDoneAreSkipped) {
  engine::TempFolder folder;
  // Three failures of two sorts. The expectation and the wallet fail and the chapter goes on; the
  // tap has no object to act on, so it ends the demo. Together they give the 3 in the last line of
  // the output.
  std::ofstream(folder.path() + "/1.json") << R"({"title": "The main menu", "steps": [
      {"load": "MainMenu"}, {"idle": true},
      {"expect": {"loginPanel.active": false}},
      {"wallets": {"9876543210": 5}},
      {"tap": "NoSuchButton"},
      {"say": "never said"}]})";
  std::ofstream(folder.path() + "/2.json") << R"({"title": "Never played", "steps": [
      {"frames": 1}]})";
  auto run = testing_support::RunFpsclient("", "demo " + folder.path());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  for (const char* text : {
           "== 1. The main menu ==",
           "  > load scene \"MainMenu\"",
           "  screen MainMenu",
           "  FAILED  \"loginPanel\" is visible, expected hidden",
           "  FAILED  the wallet of \"9876543210\" cannot be read",
           "  > tap NoSuchButton",
           "  FAILED  no object \"NoSuchButton\"",
           "demo failed: 3 check(s) did not hold; the rest was skipped",
       }) {
    EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
  }
  // Neither the step after the tap nor the second chapter may leave a trace.
  EXPECT_EQ(run.out.find("never said"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Never played"), std::string::npos) << run.out;
}

// The demo is data: its chapters are scenario files that fpsclient run plays on one backend.
TEST(DemoScenariosTest, TheChaptersPlayThroughTheRunnerOnOneBackend) {
  const std::string folder = std::string(FPS_TEST_DATA_DIR) + "/../../scenarios/demo";
  auto run = testing_support::RunFpsclient("", "run --local-backend --json " + folder);
  // Stops here on a failed run, because the checks below read the document that a complete run
  // prints.
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const nlohmann::json doc = nlohmann::json::parse(run.out);
  EXPECT_TRUE(doc["result"]["failures"].empty()) << doc["result"]["failures"].dump(1);
  std::set<std::string> files;
  // A held check names its file by the path given on the command line, so cutting that folder and
  // one slash leaves the bare file name. The set folds the many checks of one file into one entry.
  for (auto& entry : doc["result"]["held"])
    files.insert(entry["file"].get<std::string>().substr(folder.size() + 1));
  EXPECT_TRUE(files.contains("03_backend_meanwhile.json"));
  EXPECT_TRUE(files.contains("24_no_secret_in_the_log.json"));
  // The last check that held must be this one, so the run got as far as the log's secrets and no
  // other check held after it.
  EXPECT_EQ(doc["result"]["held"].back()["text"],
            "no log line shows the login server's secret key in the clear");
}

}  // namespace

}  // namespace fpsclient
