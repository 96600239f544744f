// A test of a game project's own: its main menu driven as a player would drive it, through the
// client's scenario runner, on a game whose servers the environment names (FPSCLIENT_APIBASEURL,
// FPSCLIENT_APIKEY; run.sh starts a local backend with a player "Asha Rao", 9000000001 / pw-1234).
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <fpsclient/host/game.h>
#include <fpsclient/scenario/scenario.h>
#include <fpsclient/scenario/scenario_play.h>

namespace {

// Each failed check or refused step of the scenario as a failure of the test, naming its step.
class TestReport : public fpsclient::ScenarioReport {
 public:
  void Begin(fpsclient::ScenarioRunner&) override {}
  void File(const fpsclient::ScenarioFile&, int) override {}
  void Before(const fpsclient::ScenarioStep&, int, fpsclient::ScenarioRunner&) override {}
  void After(const fpsclient::ScenarioStep& step, int number, const fpsclient::StepResult& result,
             fpsclient::ScenarioRunner& runner) override {
    for (auto& failure : result.failures)
      ADD_FAILURE() << "step " << number << " " << runner.Describe(step) << ": " << failure;
  }
  void End(int) override {}
};

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    data = std::filesystem::path(::testing::TempDir()) / "main-menu" / test->name();
    std::filesystem::remove_all(data);
    fpsclient::GameOptions options;  // the deployment settings from the environment alone
    options.dataFolder = data.string();
    options.resourcesFolder = RESOURCES_DIR;
    options.simulatedClock = true;  // frames at once, waiting only for the network
    options.scene = std::string("MainMenu");
    auto made = fpsclient::Game::Create(std::move(options));
    ASSERT_TRUE(made) << made.error().message;
    game = std::move(*made);
  }
  void TearDown() override {
    game.reset();
    std::filesystem::remove_all(data);
  }

  // Plays the scenario's steps on the game: whether it was played; its failures are the test's.
  void Play(const char* scenarioText) {
    auto scenario = fpsclient::Scenario::Parse(scenarioText);
    ASSERT_TRUE(scenario) << scenario.error().message;
    fpsclient::ScenarioRunner runner(game->engine());
    TestReport report;
    auto played = fpsclient::PlayScenario(runner, *scenario, report);
    ASSERT_TRUE(played) << played.error().message;
  }

  std::filesystem::path data;
  std::unique_ptr<fpsclient::Game> game;
};

TEST_F(MainMenuTest, APlayerSignsInAndSeesTheirNameAndWallet) {
  Play(R"({"steps": [
    {"load": "MainMenu"}, {"idle": true},
    {"type": {"usernamePotrait": "9000000001", "passwordPotrait": "pw-1234"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true},
    {"expect": {"profile_fullNameText": "Asha Rao", "loginPanel.active": false}},
    {"noSecretInLog": true}
  ]})");
}

TEST_F(MainMenuTest, AWrongPasswordKeepsTheFormAndCoversIt) {
  Play(R"({"steps": [
    {"load": "MainMenu"}, {"idle": true},
    {"type": {"usernamePotrait": "9000000001", "passwordPotrait": "not-the-password"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true},
    {"expect": {"loginErrorPopup.active": true, "loginPanel.active": true}}
  ]})");
  // The popup is over the form: a finger cannot type into it now.
  const fpsclient::engine::Result<void> typed = game->Type("usernamePotrait", "9000000002");
  ASSERT_FALSE(typed);
  EXPECT_EQ(typed.error().message,
            R"(cannot type into "usernamePotrait": covered by "loginErrorPopup")");
}

}  // namespace
