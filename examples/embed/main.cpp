// A game project that embeds the client: start the game on the main menu against the backend
// named on the command line, sign in as a player does, and print the wallet.
//
//   embed_example API_BASE_URL API_KEY PHONE PASSWORD
//
// The game has its own namespace `engine` and its own global class `Json`, as game projects often
// do; the client's names are all under `fpsclient::` and its headers under <fpsclient/...>, so
// both live side by side.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <fpsclient/host/game.h>
#include <fpsclient/menu/api_manager.h>
#include <fpsclient/platform/engine/widgets.h>

// The game's own engine, unrelated to the client's fpsclient::engine.
namespace engine {
struct Clock {
  int frames = 0;
  void Tick() { ++frames; }
};
}  // namespace engine

// The game's own JSON writer: a flat object of texts, enough for its one line of output.
class Json {
 public:
  Json& Set(const std::string& key, const std::string& value) {
    members_[key] = "\"" + value + "\"";
    return *this;
  }
  Json& Set(const std::string& key, int value) {
    members_[key] = std::to_string(value);
    return *this;
  }
  std::string Dump() const {
    std::string out = "{";
    for (auto& [key, value] : members_)
      out += (out.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
    return out + "}";
  }

 private:
  std::map<std::string, std::string> members_;
};

namespace {

std::string Text(fpsclient::Game& game, const char* path) {
  fpsclient::engine::GameObject* o = game.Find(path);
  auto* text = o ? o->GetComponent<fpsclient::engine::Text>() : nullptr;
  return text ? text->text : "";
}

// Frames on the real clock until the condition holds; each waits its interval. Bounded, so a
// backend that never answers ends the run.
template <class Condition>
bool FramesUntil(fpsclient::Game& game, engine::Clock& clock, Condition condition) {
  constexpr int kFrames = 30 * 60;
  for (int i = 0; i < kFrames; ++i) {
    if (condition()) return true;
    game.Frame();
    clock.Tick();
  }
  return condition();
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "embed_example: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: embed_example API_BASE_URL API_KEY PHONE PASSWORD\n");
    return 2;
  }
  fpsclient::GameOptions options;
  fpsclient::engine::DeploymentSettings deployment;
  deployment.apiBaseURL = argv[1];
  deployment.apiKey = argv[2];
  options.deployment = deployment;
  options.dataFolder = (std::filesystem::temp_directory_path() / "fpsclient-embed").string();
  options.resourcesFolder = RESOURCES_DIR;
  options.scene = std::string("MainMenu");
  options.onLog = [](const fpsclient::engine::LogEntry& line) {
    if (line.level != fpsclient::engine::LogLevel::Normal)
      std::fprintf(stderr, "%s: %s\n", fpsclient::engine::LogLevelName(line.level),
                   line.text.c_str());
  };
  auto game = fpsclient::Game::Create(std::move(options));
  if (!game) return Fail(game.error().message);
  fpsclient::Game& g = **game;
  engine::Clock clock;

  // The main menu's managers exist once its scene has run a frame.
  g.Frame();
  clock.Tick();
  // A finger on the form: each touch is refused, saying why, where a player's would be.
  fpsclient::engine::Result<void> touched = g.Type("usernamePotrait", argv[3]);
  if (touched) touched = g.Type("passwordPotrait", argv[4]);
  if (touched) touched = g.Tap("OnLoginButtonClick");
  if (!touched) return Fail("the main menu's sign-in form: " + touched.error().message);
  fpsclient::APIManager* session = fpsclient::APIManager::Instance();
  const bool answered = FramesUntil(g, clock, [&] {
    fpsclient::engine::GameObject* popup = g.Find("loginErrorPopup");
    return session->isUserLoggedIn || (popup && popup->activeInHierarchy());
  });
  if (!answered) return Fail("not signed in: no answer");
  if (!session->isUserLoggedIn) return Fail("not signed in: " + Text(g, "loginPromptText"));
  std::printf("signed in as %s; wallet %d rupees\n", session->fullName.c_str(),
              session->walletPoints);
  std::printf("%s\n", Json()
                          .Set("player", session->fullName)
                          .Set("wallet", session->walletPoints)
                          .Set("frames", clock.frames)
                          .Dump()
                          .c_str());
}
