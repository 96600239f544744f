// The scenario steps beside the screens: a line for the reader, the stored settings, the count of
// log lines, the secrets the log must not show, and the phone store's books.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;
using testing_support::ReportTexts;

class ScenarioChecksTest : public ::testing::Test {
 protected:
  // Runs the steps with --json and answers the document.
  Json Run(const std::string& steps, int status, const std::string& flags = "--json") {
    // The flags decide where a test looks: with --json the result is a document on standard
    // output, without it the errors are read from standard error.
    auto run =
        testing_support::RunScenarioFile(folder.path(), R"({"steps": )" + steps + "}", "", flags);
    EXPECT_EQ(run.status, status) << steps << "\n" << run.out << run.err;
    // With the last argument false, output that is not JSON gives a discarded value instead of an
    // exception, so the status check above still reports what was printed.
    return Json::parse(run.out, nullptr, false);
  }
  engine::TempFolder folder;
};

TEST_F(ScenarioChecksTest, ChecksThatDoNotReadAreRefusedNamingTheStep) {
  struct Case {
    const char* step;
    const char* error;
  };
  // Each case is a single step with a value of the wrong kind: an empty text or object, a boolean,
  // a negative or fractional count, a number given as text, or a key that "purchases" does not
  // know.
  const Case cases[] = {
      {R"({"say": ""})", R"("say" takes a text)"},
      {R"({"stored": {"TutorialComplete": true}})",
       R"("stored" values are whole numbers, texts or null: "TutorialComplete" is true)"},
      {R"({"stored": {}})", R"("stored" takes {KEY: VALUE, ...})"},
      {R"({"logCount": {"Login successful": -1}})",
       R"("logCount" takes whole numbers of lines: "Login successful" is -1)"},
      {R"({"noSecretInLog": 1})", R"("noSecretInLog" takes true)"},
      {R"({"purchases": {"unconfirmed": "1"}})", R"("purchases" takes {"unconfirmed": N)"},
      {R"({"purchases": {"charged": {"coins_500": 1.5}}})", R"("purchases" takes)"},
      {R"({"purchases": {"refunded": 1}})", R"("purchases" takes)"},
  };
  for (const Case& c : cases) {
    auto run = testing_support::RunScenarioFile(
        folder.path(), std::string(R"({"steps": [)") + c.step + "]}", "", "");
    EXPECT_EQ(run.status, 2) << c.step;
    // Steps count from 1, so the only step in the file is "step 1". The error may go on after the
    // expected text.
    EXPECT_NE(run.err.find(std::string("step 1: ") + c.error), std::string::npos) << c.step << "\n"
                                                                                  << run.err;
  }
}

TEST_F(ScenarioChecksTest, StoredSettingsAndLogCountsSayWhatIsThere) {
  // Null stands for "not stored", and a key must match exactly: "TutorialComplete " with a
  // trailing space is another key and is not stored. The second "stored" step fails on three keys,
  // yet the later steps still run. Two triggers give two jump lines and two sound lines, so the
  // expected single sound line fails.
  const Json doc = Run(R"([
    {"say": "two settings, one deleted"},
    {"setting": {"TutorialComplete": 1, "nick": "Asha"}},
    {"stored": {"TutorialComplete": 1, "nick": "Asha", "missing": null}},
    {"stored": {"TutorialComplete": 2, "nick": 3, "missing": "x", "TutorialComplete ": null}},
    {"load": "Match"}, {"trigger": {"object": "JumpPad", "tag": "Player"}},
    {"trigger": {"object": "JumpPad", "tag": "Player"}},
    {"logCount": {"Player jumps from a platform": 2, "Sound jump_pad played": 1, "nothing": 0}}
  ])",
                       1);
  // Three values hold from the first "stored" step, one from the failing second step and two from
  // the log counts, which shows that a step with failures still reports what did hold.
  EXPECT_EQ(ReportTexts(doc, "held"), (std::vector<std::string>{
                                          R"("TutorialComplete" stores 1)",
                                          R"("nick" stores "Asha")",
                                          R"("missing" is not stored)",
                                          R"("TutorialComplete " is not stored)",
                                          "2 log lines contain \"Player jumps from a platform\"",
                                          "0 log lines contain \"nothing\"",
                                      }));
  EXPECT_EQ(ReportTexts(doc, "failures"),
            (std::vector<std::string>{
                R"("TutorialComplete" stores 1, expected 2)",
                R"("nick" stores "Asha", expected 3)",
                R"("missing" is not stored, expected "x")",
                "2 log lines contain \"Sound jump_pad played\", expected 1",
            }));
}

// A secret shows in the log when the player signs in with a phone number that is also the
// password another phone gave the operator's API: the failure names it without repeating it.
TEST_F(ScenarioChecksTest, NoSecretInLogNamesEachSecretAndNeverShowsOne) {
  // The password of the first account is the phone number of the second, so typing that number as
  // the user name puts it in the log. Two wrong passwords are tried before the right one, which
  // adds typed secrets to look for, and the profile check proves that the last sign-in worked
  // before the log is searched.
  const Json doc = Run(R"([
    {"apiRegister": {"phone": "9000000011", "password": "9000000012", "fullName": "Meera",
                     "email": "meera@example.com"}},
    {"apiRegister": {"phone": "9000000012", "password": "pw-ravi-2", "fullName": "Ravi",
                     "email": "ravi@example.com"}},
    {"load": "MainMenu"}, {"idle": true},
    {"type": {"usernamePotrait": "9000000012", "passwordPotrait": "wrong-pw-1"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true}, {"tap": "CloseLoginErrorPopup"},
    {"type": {"passwordPotrait": "wrong-pw-2"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true}, {"tap": "CloseLoginErrorPopup"},
    {"type": {"passwordPotrait": "pw-ravi-2"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true},
    {"expect": {"userProfileCanvas.active": true}},
    {"noSecretInLog": true}
  ])",
                       1, "--local-backend --json");
  // Exactly one failure: of the secrets searched for, only the first account's password is found
  // in the log.
  EXPECT_EQ(ReportTexts(doc, "failures"),
            std::vector<std::string>{
                "a log line shows the password of 9000000011 at the operator's API in the clear"});
  const std::vector<std::string> held = ReportTexts(doc, "held");
  // Each text is looked up by itself, so the list may hold further lines and its order does not
  // matter.
  for (const char* text : {
           "no log line shows the password of 9000000012 at the operator's API in the clear",
           "no log line shows the one-time code texted to 9000000011 in the clear",
           "no log line shows the password typed into passwordPotrait in the clear",
           "no log line shows the second password typed into passwordPotrait in the clear",
           "no log line shows the API key in the clear",
       }) {
    EXPECT_NE(std::find(held.begin(), held.end(), text), held.end())
        << text << "\n"
        << doc["result"]["held"].dump(1);
  }
  // pw-ravi-2 was given to the operator's API before it was typed: it is one secret.
  EXPECT_EQ(std::count_if(held.begin(), held.end(),
                          [](const std::string& t) { return t.find("passwordPotrait") != t.npos; }),
            2);
}

TEST_F(ScenarioChecksTest, PurchasesCountTheStoresBooks) {
  // Buying coins_500 charges it at once, so the books show 1 unconfirmed before a frame has run
  // and 0 two frames later. The coins_3500 purchase is deferred first and charged 0 times, and its
  // count becomes 1 only after the approval. The last step is wrong on purpose in both of its
  // values.
  const Json doc = Run(R"([
    {"nickName": "Asha"}, {"load": "Lobby"}, {"tap": "ShowShop"}, {"frames": 2},
    {"tap": "coins_500/BuyCoinPack"},
    {"purchases": {"unconfirmed": 1, "charged": {"coins_500": 1}}},
    {"frames": 2},
    {"purchases": {"unconfirmed": 0}},
    {"store": {"pending": "coins_3500"}},
    {"tap": "coins_3500/BuyCoinPack"}, {"frames": 2},
    {"purchases": {"deferred": 1, "charged": {"coins_3500": 0}}},
    {"store": {"approve": "coins_3500"}}, {"frames": 2},
    {"purchases": {"deferred": 0, "unconfirmed": 0, "charged": {"coins_3500": 1, "coins_8000": 0}}},
    {"purchases": {"unconfirmed": 2, "charged": {"coins_500": 3}}}
  ])",
                       1);
  // Both values of the last step are reported with the actual count beside the expected one: 0
  // against 2 unconfirmed, and 1 against 3 charged.
  EXPECT_EQ(ReportTexts(doc, "failures"),
            (std::vector<std::string>{
                "the store holds 0 purchase(s) charged and not confirmed by the game, expected 2",
                "the store holds 1 charged purchase(s) of \"coins_500\", expected 3",
            }));
  // Each value counts as one line, so the four correct "purchases" steps give 2 + 1 + 2 + 4 = 9. A
  // product that was never bought, such as coins_8000, counts as charged 0 times.
  EXPECT_EQ(ReportTexts(doc, "held").size(), 9u) << doc["result"]["held"].dump(1);
}

}  // namespace

}  // namespace fpsclient
