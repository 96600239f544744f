#include "fpsclient/host/game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/local_backend.h"
#include "fpsclient/menu/api_manager.h"
#include "fpsclient/platform/engine/atomic_file.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/platform/engine/widgets.h"
#include "support/backend_with_player.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

// The host's side of the main menu: type and press as a player does, read what it shows.
void Type(Game& game, const std::string& path, const std::string& text) {
  const engine::Result<void> typed = game.Type(path, text);
  ASSERT_TRUE(typed) << typed.error().message;
}

void Tap(Game& game, const std::string& path) {
  const engine::Result<void> tapped = game.Tap(path);
  ASSERT_TRUE(tapped) << tapped.error().message;
}

std::string Text(Game& game, const std::string& path) {
  engine::GameObject* o = game.Find(path);
  if (!o) return "<missing " + path + ">";
  auto* text = o->GetComponent<engine::Text>();
  return text ? text->text : "<no text>";
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::Options options;
    options.apiKey = "host-key";
    options.loginSecretKey = "host-secret";
    testing_support::StartBackendWithPlayer(std::move(options), server);
  }

  // Options for a game on the simulated clock against the backend, its lines kept.
  GameOptions Options(engine::SceneRequest scene) {
    engine::DeploymentSettings deployment;
    deployment.apiBaseURL = server->ApiBaseURL();
    deployment.apiKey = "host-key";
    GameOptions options;
    options.deployment = deployment;
    options.dataFolder = data.path() + "/save";
    options.onLog = [this](const engine::LogEntry& entry) { lines.push_back(entry.text); };
    options.simulatedClock = true;
    options.scene = std::move(scene);
    return options;
  }

  engine::TempFolder data;
  std::unique_ptr<backend::LocalBackend> server;
  std::vector<std::string> lines;
};

TEST_F(GameTest, SignsInOnTheMainMenuAndShowsTheWallet) {
  auto game = Game::Create(Options("MainMenu"));
  ASSERT_TRUE(game) << game.error().message;
  ASSERT_TRUE((*game)->RunUntilIdle());
  ASSERT_NE(APIManager::Instance(), nullptr);

  Type(**game, "usernamePotrait", "9000000001");
  Type(**game, "passwordPotrait", "pw-1234");
  Tap(**game, "OnLoginButtonClick");
  ASSERT_TRUE((*game)->RunUntilIdle());

  EXPECT_TRUE(APIManager::Instance()->isUserLoggedIn);
  EXPECT_EQ(APIManager::Instance()->walletPoints, 75);
  EXPECT_NE(Text(**game, "profile_balanceText").find("75"), std::string::npos)
      << Text(**game, "profile_balanceText");
  EXPECT_FALSE(lines.empty());  // the callback saw the game's log
}

// A host's finger is a player's: what a finger could not reach is refused, saying why, and
// nothing is pressed or typed.
TEST_F(GameTest, TapsAndTypingAFingerCouldNotReachAreRefusedNamingWhy) {
  auto game = Game::Create(Options("MainMenu"));
  ASSERT_TRUE(game) << game.error().message;
  Game& g = **game;
  ASSERT_TRUE(g.RunUntilIdle());
  struct Case {
    std::function<engine::Result<void>()> touch;
    engine::ErrorCode code;
    const char* message;
  };
  const Case before[] = {
      {[&] { return g.Tap("LoadGame"); }, engine::ErrorCode::Missing,
       R"(cannot tap "LoadGame": "userProfileCanvas" is disabled)"},
      {[&] { return g.Type("OTPText", "123456"); }, engine::ErrorCode::Missing,
       R"(cannot type into "OTPText": "verifyOTPPanel" is inactive)"},
      {[&] { return g.Tap("loginPromptText"); }, engine::ErrorCode::WrongType,
       R"("loginPromptText" is not a button or toggle)"},
      {[&] { return g.Type("OnLoginButtonClick", "x"); }, engine::ErrorCode::WrongType,
       R"("OnLoginButtonClick" is not an input field)"},
      {[&] { return g.Tap("loginPanel/#9"); }, engine::ErrorCode::Missing,
       R"(no object "loginPanel/#9")"},
  };
  auto check = [](const Case& c) {
    const engine::Result<void> touched = c.touch();
    ASSERT_FALSE(touched) << c.message;
    EXPECT_EQ(touched.error().code, c.code) << c.message;
    EXPECT_EQ(touched.error().message, c.message);
  };
  for (const Case& c : before)
    check(c);

  // A sign-in with an empty form shows its error popup over the form.
  Tap(g, "OnLoginButtonClick");
  ASSERT_TRUE(g.RunUntilIdle());
  check({[&] { return g.Type("usernamePotrait", "9000000001"); }, engine::ErrorCode::Missing,
         R"(cannot type into "usernamePotrait": covered by "loginErrorPopup")"});
  EXPECT_EQ(g.Find("usernamePotrait")->GetComponent<engine::InputField>()->text, "");
}

// Nothing is saved on the way to the main menu, so nothing is flushed to the disk.
TEST_F(GameTest, TheWayToTheMainMenuFlushesNothingToTheDisk) {
  const std::uint64_t before = engine::FlushesSoFar();
  auto game = Game::Create(Options("MainMenu"));
  ASSERT_TRUE(game) << game.error().message;
  ASSERT_TRUE((*game)->RunUntilIdle());
  ASSERT_NE(APIManager::Instance(), nullptr);
  EXPECT_EQ(engine::FlushesSoFar(), before);
}

TEST_F(GameTest, AManagerOfASceneNeverLoadedIsNull) {
  auto game = Game::Create(Options("AdminPanel"));
  ASSERT_TRUE(game) << game.error().message;
  (*game)->Frame();
  EXPECT_EQ((*game)->activeScene()->name(), "AdminPanel");
  EXPECT_EQ(APIManager::Instance(), nullptr);
}

TEST_F(GameTest, FramesOnTheRealClockFinishARequest) {
  GameOptions options = Options("MainMenu");
  options.simulatedClock = false;
  auto game = Game::Create(std::move(options));
  ASSERT_TRUE(game) << game.error().message;
  // Bare frames, as a host's loop runs them: each waits its interval, so an exchange has time to
  // finish (bounded at 30 s of frames, so a broken loop ends the test).
  constexpr int kFrames = 30 * 60;
  auto signedIn = [] { return APIManager::Instance() && APIManager::Instance()->isUserLoggedIn; };
  (*game)->Frame();
  ASSERT_NE(APIManager::Instance(), nullptr);
  Type(**game, "usernamePotrait", "9000000001");
  Type(**game, "passwordPotrait", "pw-1234");
  Tap(**game, "OnLoginButtonClick");
  for (int i = 0; i < kFrames && !signedIn(); ++i)
    (*game)->Frame();
  EXPECT_TRUE(signedIn());
}

// The main menu's opening requests are asked when the screen is created, in the frame that builds
// it, so they leave in the scene's first frame (exchanges start when a frame drives the web
// requests): at start-up the version check, and for a player back on the menu signed in the
// version check and then the match history. Exchanges start in the order asked, so one left
// waiting is the match history, which may wait for the connection the version check took.
TEST(GameOpeningTest, TheMainMenusRequestsLeaveInTheScenesFirstFrame) {
  testing_support::ScriptedServer api;
  api.Answer("/api/gameVersionCheck", 200, R"({"status":1})");
  api.Answer("/api/gamesPlayedByUserGameIdM", 200, R"({"status":1,"data":[]})");
  api.Answer("/api/login", 200,
             R"({"status":1,"data":{"userId":42,"fullName":"Asha Rao","walletPoints":75}})");
  engine::TempFolder data;
  GameOptions options;
  engine::DeploymentSettings deployment;
  deployment.apiBaseURL = api.Url("/api/");
  deployment.apiKey = "host-key";
  options.deployment = deployment;
  options.dataFolder = data.path() + "/save";
  options.simulatedClock = true;
  options.scene = std::string("MainMenu");
  auto made = Game::Create(std::move(options));
  ASSERT_TRUE(made) << made.error().message;
  Game& game = **made;
  const engine::HttpClient& http = game.engine().http();

  struct Opening {
    const char* what;
    std::function<void()> before;  // between frames, before the frame that builds the menu
    std::size_t asked;
  };
  const Opening openings[] = {
      {"start-up", [] {}, 1},
      {"back on the menu, signed in",
       [&] {
         Type(game, "usernamePotrait", "9000000001");
         Type(game, "passwordPotrait", "pw-1234");
         Tap(game, "OnLoginButtonClick");
         ASSERT_TRUE(game.RunUntilIdle());
         ASSERT_TRUE(APIManager::Instance()->isUserLoggedIn);
         api.ClearRequests();
         ASSERT_TRUE(game.LoadScene(std::string("MainMenu")));
       },
       2},
  };
  for (const Opening& o : openings) {
    o.before();
    game.Frame();  // builds the menu
    EXPECT_EQ(http.pending(), o.asked) << o.what << ": asked as the screen was made";
    EXPECT_EQ(http.waiting(), o.asked) << o.what;
    game.Frame();  // the scene's first
    EXPECT_EQ(http.pending(), o.asked) << o.what;
    EXPECT_LT(http.waiting(), o.asked) << o.what << ": the version check is still waiting";
    ASSERT_TRUE(game.RunUntilIdle()) << o.what;
    EXPECT_EQ(api.Count("/api/gameVersionCheck"), 1u) << o.what;
    EXPECT_EQ(api.Count("/api/gamesPlayedByUserGameIdM"), o.asked - 1) << o.what;
    EXPECT_FALSE(game.Find("loadingPopup")->activeInHierarchy()) << o.what;
  }
}

TEST_F(GameTest, RefusesAStartItCannotMakeNamingWhy) {
  const std::string file = data.path() + "/file";
  std::ofstream(file) << "not a folder";
  struct Case {
    const char* what;
    std::function<void(GameOptions&)> change;
    engine::ErrorCode code;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"a data folder that is a file", [&](GameOptions& o) { o.dataFolder = file; },
       engine::ErrorCode::Io, file},
      {"a data folder under a file", [&](GameOptions& o) { o.dataFolder = file + "/save"; },
       engine::ErrorCode::Io, file + "/save"},
      {"a missing resources folder",
       [&](GameOptions& o) { o.resourcesFolder = data.path() + "/no-resources"; },
       engine::ErrorCode::Missing, data.path() + "/no-resources"},
      {"a missing settings file",
       [&](GameOptions& o) {
         o.deployment.reset();
         o.deploymentFile = data.path() + "/no-settings.json";
       },
       engine::ErrorCode::Missing, data.path() + "/no-settings.json"},
      {"settings as a file and as values",
       [&](GameOptions& o) { o.deploymentFile = data.path() + "/settings.json"; },
       engine::ErrorCode::Malformed, data.path() + "/settings.json"},
      {"a scene not in the build list", [](GameOptions& o) { o.scene = std::string("Nowhere"); },
       engine::ErrorCode::Missing, "Nowhere"},
  };
  for (const Case& c : cases) {
    GameOptions options = Options("MainMenu");
    c.change(options);
    auto game = Game::Create(std::move(options));
    ASSERT_FALSE(game) << c.what;
    EXPECT_EQ(game.error().code, c.code) << c.what << ": " << game.error().message;
    EXPECT_NE(game.error().message.find(c.named), std::string::npos)
        << c.what << ": " << game.error().message;
  }
}

}  // namespace

}  // namespace fpsclient
