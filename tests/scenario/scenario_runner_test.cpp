// The scenario runner as a game project uses it: a scenario text played on the host's game, the
// steps on servers handed to the handler the host registers, and what it cannot set up said.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/local_backend.h"
#include "fpsclient/host/game.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/scenario/scenario.h"
#include "fpsclient/scenario/scenario_play.h"
#include "support/backend_with_player.h"

namespace fpsclient {

namespace {

// What a test of the host's own keeps of a run: each failure with its step, and what held.
class Collected : public ScenarioReport {
 public:
  // Begin, File and Before stay empty because the tests judge outcomes only, and those arrive
  // through After and End.
  void Begin(ScenarioRunner&) override {}
  void File(const ScenarioFile&, int) override {}
  void Before(const ScenarioStep&, int, ScenarioRunner&) override {}
  // Failures get the step's number, counted from 1, as a prefix. Held checks are kept as they
  // come, so tests compare them without a step.
  void After(const ScenarioStep&, int number, const StepResult& result, ScenarioRunner&) override {
    // A step that fails is counted too, so a run stopped by its fourth step leaves 4 here.
    ++steps;
    for (auto& failure : result.failures)
      failures.push_back("step " + std::to_string(number) + ": " + failure);
    for (auto& check : result.held)
      held.push_back(check);
  }
  void End(int code) override { exitCode = code; }

  int steps = 0;
  // Stays -1 until End is called, which tells a play that never finished from one that ended with
  // 0 or 1.
  int exitCode = -1;
  std::vector<std::string> failures;
  std::vector<std::string> held;
};

// Servers of the test's own: each step they get, and one secret of theirs.
class Servers : public ScenarioServers {
 public:
  // Notes every step it is handed, but acts only on a texted code. Any other step, such as "ban",
  // gets an empty result, which the runner takes as done.
  StepResult Run(const ScenarioStep& step, ScenarioRunner& runner) override {
    // The first key of the written step is its kind, such as "ban". push_back copies it before the
    // temporary JSON goes at the end of the statement.
    ran.push_back(WrittenStep(step).begin().key());
    StepResult result;
    if (auto* typed = std::get_if<steps::TypeTextedCode>(&step)) {
      // The label ends up in the held line: "no log line shows the code texted to 9000000002 in
      // the clear". Only the first field of the step is used, as a pair of the object's name and
      // the phone number, so the step must have at least one.
      runner.Secret("the code texted to " + typed->fields.front().second, "481516");
      // Type answers with a reason when it could not type and with nothing on success. A reason is
      // passed on as the step's failure, with the step marked as stopped.
      if (auto why = runner.Type(typed->fields.front().first, "481516")) {
        result.stopped = true;
        result.failures.push_back(*why);
      }
    }
    return result;
  }
  // Each pair is a label for the report and the value to look for in the log.
  std::vector<std::pair<std::string, std::string>> Secrets() const override {
    return {{"the servers' key", "servers-key-1"}};
  }
  std::vector<std::string> ran;
};

// Each test gets its own local backend and a game pointed at it. The backend has to start first,
// since the game's deployment needs its address.
class ScenarioRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::Options options;
    options.apiKey = "runner-key";
    options.loginSecretKey = "runner-secret";
    testing_support::StartBackendWithPlayer(std::move(options), server);
    // A fatal assertion in the helper returns from the helper alone. Without this check SetUp
    // would go on to use a server that may not have started.
    if (HasFatalFailure()) return;

    engine::DeploymentSettings deployment;
    deployment.apiBaseURL = server->ApiBaseURL();
    // The same key the backend was started with above.
    deployment.apiKey = "runner-key";
    GameOptions game;
    game.deployment = deployment;
    game.dataFolder = data.path() + "/save";
    // Time advances with the frames run rather than the wall clock, so idle steps need not wait in
    // real time.
    game.simulatedClock = true;
    game.scene = std::string("MainMenu");
    auto made = Game::Create(std::move(game));
    ASSERT_TRUE(made) << made.error().message;
    this->game = std::move(*made);
  }

  // Plays the scenario text on the game; the report, or the reason it could not be played.
  Collected Play(const std::string& text, ScenarioServers* servers = nullptr) {
    Collected report;
    auto scenario = Scenario::Parse(text);
    // ASSERT cannot be used in a function that returns a value, so a text that does not parse is
    // recorded here and the untouched report, with exit code -1, goes back.
    EXPECT_TRUE(scenario) << scenario.error().message;
    if (!scenario) return report;
    ScenarioRunner runner(game->engine());
    if (servers) runner.UseServers(*servers);
    auto played = PlayScenario(runner, *scenario, report);
    EXPECT_TRUE(played) << played.error().message;
    // The code returned and the code told to End have to agree. For a play refused before End,
    // both sides are -1.
    EXPECT_EQ(played ? *played : -1, report.exitCode);
    return report;
  }

  // Members are destroyed in reverse order: the game goes first, then the server it talks to, then
  // the folder it saves in. Keep this order when adding members.
  engine::TempFolder data;
  std::unique_ptr<backend::LocalBackend> server;
  std::unique_ptr<Game> game;
};

TEST_F(ScenarioRunnerTest, ASignInTypedAndTappedOnTheHostsGameShowsTheWallet) {
  const Collected report = Play(R"({"steps": [
      {"load": "MainMenu"}, {"idle": true},
      {"type": {"usernamePotrait": "9000000001", "passwordPotrait": "pw-1234"}},
      {"tap": "OnLoginButtonClick"}, {"idle": true},
      {"expect": {"profile_fullNameText": "Asha Rao", "loginPanel.active": false}},
      {"noSecretInLog": true}]})");
  EXPECT_EQ(report.exitCode, 0) << testing::PrintToString(report.failures);
  EXPECT_EQ(report.steps, 7);
  // One line only: the typed password counts as a secret, while the user name typed in the same
  // step does not.
  EXPECT_EQ(report.held, std::vector<std::string>{
                             "no log line shows the password typed into passwordPotrait in the "
                             "clear"});
}

// A failed expectation lets the run go on, while a refused tap ends it. Step 3 therefore adds two
// failures, step 4 adds the third, and the fifth step is not counted.
TEST_F(ScenarioRunnerTest, FailedExpectationsAndRefusedTapsAreReportedWithTheirStep) {
  const Collected report = Play(R"({"steps": [
      {"load": "MainMenu"}, {"idle": true},
      {"expect": {"loginPromptText": "Welcome", "loginPanel.active": false}},
      {"tap": "LoadGame"}, {"say": "never reached"}]})");
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_EQ(report.steps, 4) << "the step after the refused tap does not run";
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(report.failures.size(), 3u) << testing::PrintToString(report.failures);
  // rfind with position 0 tests for a prefix, so the text the label really shows is left open.
  EXPECT_EQ(report.failures[0].rfind("step 3: \"loginPromptText\" reads ", 0), 0u)
      << report.failures[0];
  EXPECT_EQ(report.failures[1], "step 3: \"loginPanel\" is visible, expected hidden");
  EXPECT_EQ(report.failures[2],
            R"(step 4: cannot tap "LoadGame": "userProfileCanvas" is disabled)");
}

TEST_F(ScenarioRunnerTest, StepsOnServersGoToTheHandlerTheHostRegisters) {
  const std::string steps = R"({"steps": [
      {"load": "MainMenu"}, {"idle": true},
      {"typeTextedCode": {"usernamePotrait": "9000000002"}}, {"ban": "meera"},
      {"expect": {"usernamePotrait": "481516"}}, {"noSecretInLog": true}]})";

  // Without a handler the first of them stops the run, naming what it needs.
  const Collected without = Play(steps);
  // The run ends at step 3, so "ban", which also needs a handler, adds no failure of its own.
  EXPECT_EQ(without.exitCode, 1);
  EXPECT_EQ(without.failures,
            std::vector<std::string>{"step 3: \"typeTextedCode\" needs the run's own local "
                                     "backend (fpsclient run --local-backend)"});

  Servers servers;
  const Collected with = Play(steps, &servers);
  EXPECT_EQ(with.exitCode, 0) << testing::PrintToString(with.failures);
  // Just two of the six steps reach the handler; loading, idling, expecting and the log check stay
  // with the runner. The later expectation of "481516" shows that the handler's typing reached the
  // field.
  EXPECT_EQ(servers.ran, (std::vector<std::string>{"typeTextedCode", "ban"}));
  // The handler's secrets and the ones it named are checked with the runner's own.
  EXPECT_EQ(with.held, (std::vector<std::string>{
                           "no log line shows the code texted to 9000000002 in the clear",
                           "no log line shows the servers' key in the clear"}));
}

TEST_F(ScenarioRunnerTest, GivenSettingsAreStoredFirstAndFixturesWithoutServersAreRefused) {
  // No step writes the setting, so "stored" can hold only if the given value was in place before
  // the first step.
  const Collected report = Play(R"({"given": {"settings": {"TutorialComplete": 1}},
      "steps": [{"stored": {"TutorialComplete": 1}}]})");
  EXPECT_EQ(report.exitCode, 0) << testing::PrintToString(report.failures);

  // The text parses; it is PlayScenario that refuses it, before any step runs, so the report still
  // counts 0 steps.
  auto scenario = Scenario::Parse(R"({"given": {"players": [{"name": "ann", "password": "pw"}]},
      "steps": [{"say": "never reached"}]})");
  ASSERT_TRUE(scenario) << scenario.error().message;
  ScenarioRunner runner(game->engine());
  Collected refused;
  auto played = PlayScenario(runner, *scenario, refused);
  ASSERT_FALSE(played);
  EXPECT_EQ(played.error().message,
            "given.players: fixtures on servers need a program that seeds them");
  EXPECT_EQ(refused.steps, 0);

  struct Case {
    const char* text;
    const char* error;
  };
  // Texts that Parse itself turns down: a wrong type for "given", a number that is not whole, and
  // an empty name. The messages are compared in full, so rewording one means changing it here too.
  const Case unreadable[] = {
      {R"({"given": [], "steps": []})", R"("given" is an object, not [])"},
      {R"({"given": {"settings": {"a": 1.5}}, "steps": []})",
       R"(given.settings: "setting" values are whole numbers, texts or null: "a" is 1.5)"},
      {R"({"steps": [{"tap": ""}]})", R"(step 1: "tap" takes an object name)"},
  };
  for (const Case& c : unreadable) {
    auto read = Scenario::Parse(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.error) << c.text;
  }
}

}  // namespace

}  // namespace fpsclient
