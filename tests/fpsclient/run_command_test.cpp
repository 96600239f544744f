// fpsclient run against the game's own main menu, with a scripted operator's API on loopback.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;

// Runs whole fpsclient scenarios against a server on loopback and checks the exit code, the output
// and the requests that arrived. The fixture loads canned answers, writes the steps to a scenario
// file and points the program at the server through its environment; the tests then read the JSON
// document or the plain text. Exit 0 means the scenario held, 1 that it ran and failed, 2 that it
// could not be read. Steps count from 1, so a step added to a scenario shifts the numbers that its
// assertions name.
constexpr const char* kLogin = R"({"status":1,"data":{"userId":7,"fullName":"Meera Iyer",
  "phoneNumber":"9000000001","email":"meera@example.com","walletPoints":400,"level":"2",
  "gamesPlayed":3}})";
// The second row is the special one: its opponent is three blanks and its win amount 0. The first
// test reads it as #1, since rows count from 0, and expects "Waiting for session", an empty
// amount, and "vs " with the three blanks kept.
constexpr const char* kHistory = R"({"status":1,"data":[
  {"opponentPlayer":"Ravi","betAmount":20,"winAmount":40,"winStatus":1,"gamePlayedOn":"d1"},
  {"opponentPlayer":"   ","betAmount":20,"winAmount":0,"winStatus":0,"gamePlayedOn":"d2"},
  {"opponentPlayer":"Anil","betAmount":20,"winAmount":50,"winStatus":0,"gamePlayedOn":"d3"}]})";

class RunCommandTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so these answers are back in place after a test
  // has replaced one. Together they let a sign-in succeed and Play be granted a session.
  RunCommandTest() {
    server.Answer("/api/gameVersionCheck", 200, R"({"status":1})");
    server.Answer("/api/login", 200, kLogin);
    server.Answer("/api/gamesPlayedByUserGameIdM", 200, kHistory);
    server.Answer("/api/requestGameSession", 200, R"({"status":2,"sessionId":"s-1"})");
  }

  // Runs the steps (a JSON list) as a scenario file.
  testing_support::ProgramRun Run(const std::string& steps, const std::string& flags = "") {
    return RunFile(R"({"steps":)" + steps + "}", flags);
  }
  // Every call writes over the same scenario.json and starts a new process, so the runs of a test
  // must follow one another. The server and its recorded requests carry over between them.
  testing_support::ProgramRun RunFile(const std::string& content, const std::string& flags = "") {
    return testing_support::RunScenarioFile(
        folder.path(), content,
        "FPSCLIENT_APIBASEURL=" + server.Url("/api/") + " FPSCLIENT_APIKEY=Qx7rKd4w", flags);
  }

  testing_support::ScriptedServer server;
  engine::TempFolder folder;
};

using testing_support::kSignInSteps;

// Presses Play twice, first with TutorialComplete at 1 and then with the setting removed: the
// first press leads to train selection, the second to the tutorial.
TEST_F(RunCommandTest, EveryStepKindDrivesTheMainMenuAndJsonReportsIt) {
  // kSignInSteps supplies steps 1 to 5 and has no trailing comma, hence the comma that opens the
  // next literal. That makes the first expect step 6, the snapshot step 16 and the last expect
  // step 20, positions the assertions below rely on.
  auto run = Run(std::string("[") + kSignInSteps + R"(,
    {"expect": {"userProfileCanvas.active": true, "loginCanvas.active": false,
                "usernamePotrait": "", "profile_balanceText": "Balance\nRs. 400",
                "matchDetailsParent.children": 3, "matchDetailsParent.height": 630,
                "matchDetailsParent/#1/winIndicatorText": "Waiting for session",
                "matchDetailsParent/#1/winAmountText": "",
                "matchDetailsParent/#1/vsIndicatorText": "vs    ",
                "LoadGame.interactable": true,
                "log": ["Login successful", "login JSON REQUEST"], "nolog": "pw-123"}},
    {"setting": {"TutorialComplete": 1}},
    {"tap": "LoadGame"}, {"idle": true},
    {"expect": {"log": ["Loading multiplayer mode", "Loading next scene: TrainSelectionPage"],
                "LoadLogin.active": true}},
    {"orientation": "LandscapeLeft"}, {"frames": 3}, {"seconds": 0.5},
    {"load": "MainMenu"}, {"idle": true},
    {"snapshot": true},
    {"setting": {"TutorialComplete": null}},
    {"tap": "LoadGame"}, {"idle": true},
    {"expect": {"TutorialMode.active": true, "log": "Loading next scene: TutorialMode"}}
  ])",
                 "--json");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  EXPECT_EQ(doc["ok"], true);
  EXPECT_EQ(doc["exitCode"], 0);
  EXPECT_EQ(doc["result"]["steps"], 20);
  EXPECT_TRUE(doc["result"]["failures"].empty()) << doc["result"]["failures"].dump(2);

  ASSERT_EQ(doc["result"]["snapshots"].size(), 1u);
  EXPECT_EQ(doc["result"]["snapshots"][0]["step"], 16);
  const std::string screen = doc["result"]["snapshots"][0]["screen"].dump();
  // dump() escapes the line break, so the text to look for holds a backslash and an n, not a
  // newline.
  EXPECT_NE(screen.find("Balance\\nRs. 400"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("loginPanel"), std::string::npos) << "a disabled canvas is off the screen";

  bool loginLogged = false;
  for (auto& line : doc["log"]) {
    // Step 5 is the idle after the tap on the login button. The answer comes in while the scenario
    // waits, so the line counts for the idle and not for the tap in step 4.
    if (line["text"] == "Login successful")
      loginLogged = line["step"] == 5 && line["level"] == "normal";
  }
  EXPECT_TRUE(loginLogged) << doc["log"].dump(2);

  ASSERT_EQ(server.Count("/api/login"), 1u);
  EXPECT_EQ(Json::parse(server.RequestsTo("/api/login")[0].body)["phoneNumber"], "9000000001");
  // The tap on LoadGame with the setting at 1 asks for a session, the one after its removal does
  // not. A count of 2 would mean that the null had no effect.
  EXPECT_EQ(server.Count("/api/requestGameSession"), 1u) << "the setting reached the screen";
}

// Puts the whole table into a single expect step, which therefore has to yield one failure per row
// instead of stopping at the first.
TEST_F(RunCommandTest, FailedExpectationsAreAllReportedWithTheirStepAndTheRunGoesOn) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"loginPromptText", R"("Hello")", R"("loginPromptText" reads "", expected "Hello")"},
      {"loginErrorPopup.active", "true",
       R"("loginErrorPopup" is hidden (inactive), expected visible)"},
      {"LoadGame.active", "true",
       R"(is hidden ("userProfileCanvas" is disabled), expected visible)"},
      {"loginPanel.active", "false", R"("loginPanel" is visible, expected hidden)"},
      {"loginPanel.children", "9", R"("loginPanel" has 5 active children, expected 9)"},
      {"matchDetailsParent.height", "630", R"("matchDetailsParent" is 0 high, expected 630)"},
      {"OnLoginButtonClick.interactable", "false", "is interactable, expected not"},
      {"loginPromptText.interactable", "true", "is not a button, input field or toggle"},
      {"nosuch", R"("x")", R"(no object "nosuch")"},
      {"log", R"("never written")", R"(no log line contains "never written")"},
      {"nolog", R"("gameVersionCheck JSON REQUEST")",
       R"(a log line contains "gameVersionCheck JSON REQUEST": gameVersionCheck JSON REQUEST - {)"},
  };
  std::string expect;
  // Builds the members of the expect object, such as "loginPromptText":"Hello". The key gets its
  // quotes from dump(), while the value is already JSON text and is pasted as it stands. The keys
  // must differ, being members of one object.
  for (auto& c : cases)
    expect += (expect.empty() ? "" : ",") + Json(c.key).dump() + ":" + c.value;
  auto run = Run(R"([{"load": "MainMenu"}, {"idle": true}, {"expect": {)" + expect +
                     R"(}}, {"snapshot": true}])",
                 "--json");
  ASSERT_EQ(run.status, 1) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  EXPECT_EQ(doc["ok"], false);
  EXPECT_EQ(doc["result"]["steps"], 4) << "a failed expectation does not stop the scenario";
  EXPECT_EQ(doc["result"]["snapshots"].size(), 1u);
  ASSERT_EQ(doc["result"]["failures"].size(), std::size(cases))
      << doc["result"]["failures"].dump(2);
  // Failure i belongs to row i, so the report has to keep the order in which the file writes the
  // members. That order is not alphabetical: loginPromptText stands before loginErrorPopup.active.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string message = doc["result"]["failures"][i]["message"];
    EXPECT_EQ(doc["result"]["failures"][i]["step"], 3);
    EXPECT_NE(message.find(cases[i].message), std::string::npos) << cases[i].key << ": " << message;
  }
}

// One row per kind of expectation, each in an expect step of its own on a screen that shows
// something else: every kind is checked, and says what the game shows instead.
TEST_F(RunCommandTest, EachKindOfExpectationFailsSayingWhatTheGameShows) {
  struct Case {
    const char* scene;
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"MainMenu", "loginPromptText", R"("Hello")",
       R"("loginPromptText" reads "", expected "Hello")"},
      {"MainMenu", "loginPanel.active", "false", R"("loginPanel" is visible, expected hidden)"},
      {"MainMenu", "OnLoginButtonClick.interactable", "false",
       R"("OnLoginButtonClick" is interactable, expected not)"},
      {"MainMenu", "loginPanel.children", "9", R"("loginPanel" has 5 active children, expected 9)"},
      {"MainMenu", "loginPanel.height", "12.5", R"("loginPanel" is 0 high, expected 12.5)"},
      {"MainMenu", "loginPanel.x", "-3", R"("loginPanel" is at x 0, expected -3)"},
      {"MainMenu", "log", R"(["gameVersionCheck", "never written"])",
       R"(no log line contains "never written")"},
      {"MainMenu", "nolog", R"("gameVersionCheck JSON REQUEST")",
       R"(a log line contains "gameVersionCheck JSON REQUEST": gameVersionCheck JSON REQUEST - {)"},
      {"MainMenu", "coins", R"({"Asha": 5})", R"(the purse of "Asha" holds 0 coins, expected 5)"},
      {"MainMenu", "loadout", R"({"secondary": 3})",
       "the loadout's secondary gun is -1, expected 3"},
      {"Login", "FadeAlpha.alpha", "0.5", R"("FadeAlpha" has alpha 0, expected 0.5)"},
      {"Match", "MatchMusic.volume", "0.5", R"("MatchMusic" plays at volume 1, expected 0.5)"},
      {"Match", "MatchMusic.playing", "false", R"("MatchMusic" is playing, expected silence)"},
      {"Match", "FPArms.texture", R"("arms_reaper")",
       R"("FPArms" shows the texture "arms_delta", expected "arms_reaper")"},
      {"Match", "Team1Label.color", R"("#FFFFFFFF")",
       R"("Team1Label" is coloured #4A8FFFFF, expected "#FFFFFFFF")"},
      {"Match", "FPArms.parent", R"("Bots")", R"("FPArms" is under "Player", expected "Bots")"},
  };
  std::string steps, scene;
  std::vector<int> stepOf;  // the step of each case
  int step = 0;
  // A new scene costs two steps, its load and a wait. The ten MainMenu rows are thus steps 3 to
  // 12, the Login row is step 15 after 13 and 14, and the Match rows are 18 to 22 after 16 and 17.
  // Rows of one scene must stand together to share its load.
  for (auto& c : cases) {
    if (c.scene != scene) {
      scene = c.scene;
      steps += (steps.empty() ? "" : ",") + Json{{"load", scene}}.dump() + R"(, {"seconds": 2})";
      step += 2;
    }
    steps += ", " + std::string(R"({"expect": {)") + Json(c.key).dump() + ": " + c.value + "}}";
    stepOf.push_back(++step);
  }
  auto run = Run("[" + steps + "]", "--json");
  ASSERT_EQ(run.status, 1) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  ASSERT_EQ(doc["result"]["failures"].size(), std::size(cases))
      << doc["result"]["failures"].dump(2);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].key);
    EXPECT_EQ(doc["result"]["failures"][i]["step"], stepOf[i]);
    const std::string message = doc["result"]["failures"][i]["message"];
    // A message may run on below its first line, as when a logged request spans several. Without a
    // line break find gives npos and substr keeps it whole. The match is exact here, while the
    // test above accepts a part of the message.
    EXPECT_EQ(message.substr(0, message.find('\n')), cases[i].message) << "its first line";
  }
}

// Each touch is step 3 of a run of its own. Unlike a failed expectation, a step that cannot be
// done ends the scenario, and that goes for loading an unknown scene too.
TEST_F(RunCommandTest, TouchesARealScreenWouldRefuseStopTheScenario) {
  struct Case {
    const char* step;
    const char* message;
  } cases[] = {
      {R"({"tap": "LoadGame"})", R"(cannot tap "LoadGame": "userProfileCanvas" is disabled)"},
      {R"({"type": {"OTPText": "123456"}})",
       R"(cannot type into "OTPText": "verifyOTPPanel" is inactive)"},
      {R"({"type": {"usernamePotrait": "9", "registerPanel/passwordText": "x"}})",
       R"(cannot type into "registerPanel/passwordText": "registerPanel" is inactive)"},
      {R"({"tap": "loginPromptText"})", R"("loginPromptText" is not a button)"},
      {R"({"type": {"OnLoginButtonClick": "x"}})", R"("OnLoginButtonClick" is not an input field)"},
      {R"({"tap": "loginPanel/#9"})", R"(no object "loginPanel/#9")"},
      {R"({"load": "NoSuchScene"})", R"(no scene "NoSuchScene" in the build)"},
  };
  for (auto& c : cases) {
    // The trailing expect shows whether the run went on: had step 4 run, its number would stand in
    // the output.
    auto run = Run(std::string(R"([{"load": "MainMenu"}, {"idle": true}, )") + c.step +
                   R"(, {"expect": {"log": "never written"}}])");
    EXPECT_EQ(run.status, 1) << c.step << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(std::string("failed step 3: ") + c.message), std::string::npos)
        << c.step << "\n"
        << run.out;
    EXPECT_EQ(run.out.find("step 4"), std::string::npos) << c.step << ": later steps ran";
  }
}

// A popup takes the taps meant for the screen below it: Play under the loading popup of a refused
// session (a granted one leaves the menu) pays no second entry fee, and a message covers the
// panel it was shown over.
TEST_F(RunCommandTest, ATapUnderAPopupFailsNamingThePopupAndSendsNothing) {
  // The number in each message is the position of the covered touch. In the first row the sign-in
  // takes steps 1 to 5, the setting 6, the tap that brings up the popup 7, the idle 8 and the
  // second tap 9. The third row closes its popup and opens it again, so covering must also work
  // the second time.
  struct Case {
    std::string steps;
    const char* message;
    std::size_t sessions;  // requests for a game session
  } cases[] = {
      {std::string(kSignInSteps) + R"(, {"setting": {"TutorialComplete": 1}},
         {"tap": "LoadGame"}, {"idle": true}, {"tap": "LoadGame"}, {"idle": true})",
       R"(failed step 9: cannot tap "LoadGame": covered by "loadingPopup")", 1},
      {R"({"load": "MainMenu"}, {"idle": true}, {"tap": "OnLoginButtonClick"},
         {"type": {"usernamePotrait": "9000000001"}})",
       R"(failed step 4: cannot type into "usernamePotrait": covered by "loginErrorPopup")", 0},
      {R"({"load": "MainMenu"}, {"idle": true}, {"tap": "ShowForgotPasswordPopup"},
         {"tap": "CloseForgotPasswordPopup"}, {"tap": "ShowForgotPasswordPopup"},
         {"tap": "ShowRegisterPanel"})",
       R"(failed step 6: cannot tap "ShowRegisterPanel": covered by "forgotPasswordPopup")", 0},
  };
  server.Answer("/api/requestGameSession", 200, R"({"status":0})");
  for (auto& c : cases) {
    // Without this the first row's request would still be counted for the second row, which
    // expects 0.
    server.ClearRequests();
    auto run = Run("[" + c.steps + R"(, {"expect": {"log": "never written"}}])");
    EXPECT_EQ(run.status, 1) << c.steps << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.steps << "\n" << run.out;
    EXPECT_EQ(run.out.find("never written"), std::string::npos) << c.steps << ": later steps ran";
    EXPECT_EQ(server.Count("/api/requestGameSession"), c.sessions) << c.steps;
  }
}

// The misspelt name makes the lookup fail. The error has to name the field, but the text meant for
// it may be a password and must stay out of the printed step and of the message.
TEST_F(RunCommandTest, TextForAFieldThatIsNotThereIsNotPrinted) {
  auto run = Run(R"([{"load": "MainMenu"}, {"idle": true}, {"type": {"pasword": "s3cret-pw"}}])");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find(R"(no object "pasword")"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("s3cret-pw"), std::string::npos) << run.out;
}

// The file is checked as a whole before it runs: the row with "tapp" has two good steps ahead of
// the bad one, and neither of them may start.
TEST_F(RunCommandTest, ScenariosThatCannotBeReadExitTwoBeforeAnyStepRuns) {
  struct Case {
    const char* content;
    const char* message;
  } cases[] = {
      {"not json", "not valid JSON"},
      {R"({"step": []})", R"(a scenario is a JSON object with a list "steps")"},
      {R"({"steps": [{"load": "MainMenu"}, {"idle": true}, {"tapp": "x"}]})",
       R"(step 3: unknown step "tapp")"},
      {R"({"steps": [{"tap": "a", "type": {}}]})", "step 1: a step is an object with one member"},
      {R"({"steps": [{"frames": -1}]})", R"(step 1: "frames" takes a whole number of frames)"},
      {R"({"steps": [{"frames": 2000000000}]})",
       R"("frames" takes a whole number of frames up to 1000000)"},
      {R"({"steps": [{"seconds": "2"}]})", R"("seconds" takes a number of seconds)"},
      {R"({"steps": [{"seconds": 1e300}]})", R"("seconds" takes a number of seconds up to 3600)"},
      {R"({"steps": [{"idle": 5}]})", R"("idle" takes true)"},
      {R"({"steps": [{"load": 1.5}]})", R"("load" takes a scene name or build index)"},
      {R"({"steps": [{"type": {"usernamePotrait": 98}}]})", R"("usernamePotrait" is 98)"},
      {R"({"steps": [{"setting": {"TutorialComplete": true}}]})",
       R"(values are whole numbers, texts or null)"},
      {R"({"steps": [{"orientation": "Sideways"}]})", R"("orientation" takes one of)"},
      {R"({"steps": [{"expect": {"loginPanel.active": "yes"}}]})",
       R"("loginPanel.active" expects true or false, not "yes")"},
      {R"({"steps": [{"expect": {"matchDetailsParent.children": 1.5}}]})",
       R"(expects a whole number)"},
      {R"({"steps": [{"expect": {"log": 3}}]})", R"("log" takes a text or a list of texts)"},
      {R"({"steps": [{"expect": {".active": true}}]})", R"(".active" names no object)"},
  };
  // Lists nested 20000 deep as a setting's value, far over the limit of 64 that the message names.
  // The text is built at run time, so it stands apart from the table of literals.
  const std::string deep = R"({"steps": [{"setting": {"k": )" + std::string(20000, '[') +
                           std::string(20000, ']') + "}}]}";
  {
    auto run = RunFile(deep);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("nests deeper than 64"), std::string::npos) << run.err;
  }
  for (auto& c : cases) {
    auto run = RunFile(c.content);
    EXPECT_EQ(run.status, 2) << c.content << "\n" << run.out << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.content << "\n" << run.err;
  }
  // Covers the runs so far together, as they share the server. A load of MainMenu asks for the
  // version check, so a count above 0 would show that the good first steps of the "tapp" row had
  // run.
  EXPECT_EQ(server.Count("/api/gameVersionCheck"), 0u) << "no step ran";

  // Index 2 is the row with "tapp", so moving rows in the table breaks this part. With --json the
  // error stands in the document on standard output; the text runs above have it on standard
  // error.
  auto json = RunFile(cases[2].content, "--json");
  EXPECT_EQ(json.status, 2);
  const Json doc = Json::parse(json.out);
  EXPECT_EQ(doc["exitCode"], 2);
  EXPECT_NE(doc["error"]["message"].get<std::string>().find(R"(step 3: unknown step "tapp")"),
            std::string::npos);

  auto missing = testing_support::RunFpsclient("", "run " + folder.path() + "/none.json");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.json: no such file"), std::string::npos) << missing.err;
}

// The log carries the server's bytes as they came; the document must still be JSON.
TEST_F(RunCommandTest, JsonOutputSurvivesAServerAnswerThatIsNotUtf8) {
  // The byte 0xFF cannot occur in UTF-8. The escaped quote behind it also ends the hex escape,
  // which would take in any hex digits that followed.
  server.Answer("/api/gameVersionCheck", 200, "{\"status\":1,\"gameURL\":\"\xff\"}");
  auto run = Run(R"([{"load": "MainMenu"}, {"idle": true}])", "--json");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Json doc = Json::parse(run.out, nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  bool replaced = false;
  for (auto& line : doc["log"]) {
    const std::string text = line["text"];
    // Both texts must be on the same log line; EF BF BD is U+FFFD written in UTF-8. The flag stays
    // true once a line has matched.
    replaced = replaced || (text.find("gameVersionCheck") != std::string::npos &&
                            text.find("\xEF\xBF\xBD") != std::string::npos);
  }
  EXPECT_TRUE(replaced) << "the broken byte shows as U+FFFD: " << doc["log"].dump(2);
}

TEST_F(RunCommandTest, TextOutputShowsStepsLogAndSnapshotsPlainWhenNotATerminal) {
  // The scene is loaded by its build index, and the snapshot's "scene MainMenu" shows which one 0
  // is. The last expectation fails, so that the failure line and the closing summary are printed
  // too.
  auto run = Run(R"([{"load": 0}, {"idle": true},
    {"type": {"usernamePotrait": "98", "passwordPotrait": "secret-pw"}},
    {"snapshot": true},
    {"expect": {"loginPromptText": "x"}}])");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  // The texts are searched for one by one, so their order is not checked. The line breaks in them
  // pin the indent: two spaces for the canvas, six for the input field.
  for (const char* text : {
           "step 1 {\"load\":0}\n",
           "gameVersionCheck JSON REQUEST - {",
           "step 3 {\"type\":{\"usernamePotrait\":\"98\",\"passwordPotrait\":\"*********\"}}\n",
           "scene MainMenu\n",
           "\n  loginCanvas  canvas\n",
           "\n      passwordPotrait  input \"*********\"\n",
           "failed step 5: \"loginPromptText\" reads \"\", expected \"x\"\n",
           "failed: 1 failure(s), the first in step 5\n",
       }) {
    EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find("secret-pw"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Qx7rKd4w"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\x1b["), std::string::npos) << "colours only on a terminal";
}

}  // namespace

}  // namespace fpsclient
