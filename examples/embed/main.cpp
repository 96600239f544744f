// A game project that embeds the client: start the game on the main menu against the backend
// named on the command line, sign in as a player does, and print the wallet.
//
//   embed_example API_BASE_URL API_KEY PHONE PASSWORD
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/game.h"
#include "menu/api_manager.h"
#include "platform/engine/widgets.h"

namespace {

// The main menu's widgets, by the names the scene gives them (scenes/scenes.h).
bool Type(Game& game, const char* path, const std::string& text) {
  engine::GameObject* o = game.Find(path);
  auto* field = o ? o->GetComponent<engine::InputField>() : nullptr;
  if (!field) return false;
  field->text = text;
  field->onValueChanged.Invoke(text);
  return true;
}

std::string Text(Game& game, const char* path) {
  engine::GameObject* o = game.Find(path);
  auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
  return text ? text->text : "";
}

// Frames on the real clock until the condition holds; each waits its interval. Bounded, so a
// backend that never answers ends the run.
template <class Condition>
bool FramesUntil(Game& game, Condition condition) {
  constexpr int kFrames = 30 * 60;
  for (int i = 0; i < kFrames; ++i) {
    if (condition()) return true;
    game.Frame();
  }
  return condition();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: embed_example API_BASE_URL API_KEY PHONE PASSWORD\n");
    return 2;
  }
  GameOptions options;
  engine::DeploymentSettings deployment;
  deployment.apiBaseURL = argv[1];
  deployment.apiKey = argv[2];
  options.deployment = deployment;
  options.dataFolder = (std::filesystem::temp_directory_path() / "fpsclient-embed").string();
  options.resourcesFolder = RESOURCES_DIR;
  options.scene = std::string("MainMenu");
  options.onLog = [](const engine::LogEntry& line) {
    if (line.level != engine::LogLevel::Normal)
      std::fprintf(stderr, "%s: %s\n", engine::LogLevelName(line.level), line.text.c_str());
  };
  auto game = Game::Create(std::move(options));
  if (!game) {
    std::fprintf(stderr, "embed_example: %s\n", game.error().message.c_str());
    return 1;
  }
  Game& g = **game;

  // The main menu's managers exist once its scene has run a frame.
  g.Frame();
  engine::GameObject* signIn = g.Find("OnLoginButtonClick");
  auto* button = signIn ? signIn->GetComponent<engine::Button>() : nullptr;
  if (!button || !Type(g, "usernamePotrait", argv[3]) || !Type(g, "passwordPotrait", argv[4])) {
    std::fprintf(stderr, "embed_example: the main menu shows no sign-in form\n");
    return 1;
  }
  button->onClick.Invoke();
  const bool answered = FramesUntil(g, [&] {
    return APIManager::Instance()->isUserLoggedIn || g.Find("loginErrorPopup")->activeInHierarchy();
  });
  if (!answered || !APIManager::Instance()->isUserLoggedIn) {
    std::fprintf(stderr, "embed_example: not signed in: %s\n",
                 answered ? Text(g, "loginPromptText").c_str() : "no answer");
    return 1;
  }
  std::printf("signed in as %s; wallet %d rupees\n", APIManager::Instance()->fullName.c_str(),
              APIManager::Instance()->walletPoints);
}
