// fpsclient run FOLDER: the folder's scenario files play in the order of their names on one game,
// one data folder and one local backend, each seeded with its fixtures as it begins.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;

// Writes scenario files into a temporary folder, plays the whole folder with one command, and
// reads the outcome from the JSON document or the text report. A test may run the same folder
// several times: its files stay between runs and can be replaced, while a local backend is asked
// for by flag on each run.
class ScenarioPlayTest : public ::testing::Test {
 protected:
  // Opening the stream empties an existing file, so a name written twice keeps the later content.
  // The temporary stream closes at the end of the statement, which puts the content on disk before
  // a program is started.
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(folder.path() + "/" + name) << content;
  }
  testing_support::ProgramRun Run(const std::string& flags = "--local-backend --json") {
    return testing_support::RunFpsclient("", "run " + flags + " " + folder.path());
  }
  engine::TempFolder folder;
};

// The second file never signs in or credits anything. Its Rs. 70 is the 50 seeded by 01 plus the
// 20 credited there, so it holds only if the game and backend carry over.
TEST_F(ScenarioPlayTest, TheFilesPlayInTheOrderOfTheirNamesOnOneGameAndOneBackend) {
  // Written out of order, and beside what is not a scenario file.
  Write("02_check.json", R"({"given": {"players": [{"name": "ann", "password": "pw-ann-1"}]},
    "steps": [
      {"expect": {"profile_balanceText": "Balance\nRs. 70"}},
      {"stored": {"TutorialComplete": 1}},
      {"wallets": {"9000000001": 70}}]})");
  Write("01_sign_in.json", R"({"given": {
      "accounts": [{"phone": "9000000001", "password": "pw-1", "balance": 50}],
      "settings": {"TutorialComplete": 1}},
    "steps": [
      {"creditWallet": {"9000000001": 20}},
      {"load": "MainMenu"}, {"idle": true},
      {"type": {"usernamePotrait": "9000000001", "passwordPotrait": "pw-1"}},
      {"tap": "OnLoginButtonClick"}, {"idle": true}]})");
  // The player ann comes from the second file's fixtures, so this sign-in also needs the shared
  // backend.
  Write("03_login_server.json", R"({"steps": [
      {"load": "Login"}, {"idle": true},
      {"type": {"SignInUserName": "ann", "SignInPassword": "pw-ann-1"}},
      {"tap": "SignInAccount"}, {"idle": true},
      {"expect": {"LogText": "Sign In success!"}}]})");
  // The text file has the wrong extension and the folder below has the right one but is no file;
  // either one being played would upset the counts that follow.
  Write("notes.txt", "not a scenario");
  std::filesystem::create_directory(folder.path() + "/old.json");

  auto run = Run();
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  // 6 steps in the first file, 3 in the second and 6 in the third.
  EXPECT_EQ(doc["result"]["steps"], 15);
  // The expect steps add no entry here: after the first file's one come steps 2 and 3 of
  // 02_check.json.
  ASSERT_EQ(doc["result"]["held"].size(), 3u) << doc["result"]["held"].dump(1);
  EXPECT_EQ(doc["result"]["held"][0]["file"], folder.path() + "/01_sign_in.json");
  EXPECT_EQ(doc["result"]["held"][1]["file"], folder.path() + "/02_check.json");
  EXPECT_EQ(doc["result"]["held"][1]["step"], 2);
  EXPECT_EQ(doc["result"]["held"][2]["text"], "the wallet of 9000000001 holds Rs. 70");

  auto text = Run("--local-backend");
  EXPECT_EQ(text.status, 0) << text.out;
  const std::size_t first = text.out.find("== " + folder.path() + "/01_sign_in.json ==");
  const std::size_t second = text.out.find("== " + folder.path() + "/02_check.json ==");
  const std::size_t third = text.out.find("== " + folder.path() + "/03_login_server.json ==");
  // npos is the largest size_t, so a missing first or second heading fails its comparison, but a
  // missing third would pass as "later" and needs its own check.
  EXPECT_TRUE(first < second && second < third && third != std::string::npos) << text.out;
  EXPECT_NE(text.out.find("passed: 15 steps"), std::string::npos) << text.out;
}

TEST_F(ScenarioPlayTest, AStepThatCannotBeDoneEndsTheRunAndFailuresNameTheirFile) {
  Write("1.json", R"({"steps": [{"stored": {"nothing": 1}}, {"frames": 1}]})");
  Write("2.json", R"({"steps": [{"tap": "NoSuchButton"}, {"frames": 1}]})");
  Write("3.json", R"({"steps": [{"frames": 1}]})");
  auto run = Run("--json");
  ASSERT_EQ(run.status, 1) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  // The failed "stored" check does not end the run, so both steps of 1.json count. The tap that
  // cannot be done is the third step and the last one played.
  EXPECT_EQ(doc["result"]["steps"], 3) << "the third file's steps count on the second's";
  ASSERT_EQ(doc["result"]["failures"].size(), 2u);
  EXPECT_EQ(doc["result"]["failures"][1]["file"], folder.path() + "/2.json");
  EXPECT_EQ(doc["result"]["failures"][1]["step"], 1);

  auto text = Run("");
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("failed: 2 failure(s), the first in " + folder.path() + "/1.json step 1"),
            std::string::npos)
      << text.out;
}

TEST_F(ScenarioPlayTest, AFolderThatCannotBePlayedIsRefusedNamingTheFile) {
  auto empty = Run("");
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find(folder.path() + " holds no scenario file (*.json)"), std::string::npos)
      << empty.err;

  Write("1.json", R"({"given": {"players": [{"name": "ann", "password": "p"}]},
                      "steps": [{"frames": 1}]})");
  Write("2.json", R"({"steps": [{"frames": "one"}]})");
  auto unreadable = Run("");
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_NE(unreadable.err.find(folder.path() + "/2.json: step 1: \"frames\" takes"),
            std::string::npos)
      << unreadable.err;
  // The first file is playable, so empty output shows that the whole folder is read before any of
  // it is played.
  EXPECT_EQ(unreadable.out, "") << "nothing is played";
  Write("2.json", R"({"title": 2, "steps": []})");
  EXPECT_NE(Run("").err.find(folder.path() + "/2.json: a scenario's \"title\" is a text, not 2"),
            std::string::npos);

  // The second file's fixtures are refused by the backend the first one seeded.
  Write("2.json", R"({"given": {"players": [{"name": "ann", "password": "q"}]},
                      "steps": [{"frames": 1}]})");
  auto refused = Run("--local-backend --json");
  EXPECT_EQ(refused.status, 2);
  // Parses from the last {"ok" on, passing over anything printed before the closing document. If
  // there were none, substr would throw and fail the test.
  const Json doc = Json::parse(refused.out.substr(refused.out.rfind("{\"ok\"")));
  EXPECT_EQ(doc["error"]["message"],
            folder.path() + "/2.json: given.players[0]: the name 'ann' is taken");
}

}  // namespace

}  // namespace fpsclient
