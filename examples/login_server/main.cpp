// A game project on the login server: start the game on its login screen with the deployment
// settings of a file, sign in as a player does, and add coins through the data store, the way the
// game's own screens save them. Prints the coins before and after.
//
//   login_server_example DEPLOYMENT.json NAME PASSWORD COINS
//
// The game runs on the simulated clock here: frames follow each other at once and wait only for
// the network, which suits a tool; a game on a phone would call Frame on the real clock.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fpsclient/datastore/qn_data_base.h>
#include <fpsclient/host/game.h>
#include <fpsclient/platform/engine/widgets.h>

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "login_server_example: %s\n", why.c_str());
  return 1;
}

std::string Text(fpsclient::Game& game, const char* path) {
  fpsclient::engine::GameObject* o = game.Find(path);
  auto* text = o ? o->GetComponent<fpsclient::engine::Text>() : nullptr;
  return text ? text->text : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: login_server_example DEPLOYMENT.json NAME PASSWORD COINS\n");
    return 2;
  }
  const int coins = std::atoi(argv[4]);
  if (coins <= 0) return Fail("COINS is a whole number from 1");

  fpsclient::GameOptions options;
  options.deploymentFile = argv[1];
  options.dataFolder = (std::filesystem::temp_directory_path() / "fpsclient-login-server").string();
  options.resourcesFolder = RESOURCES_DIR;
  options.scene = std::string("Login");
  options.simulatedClock = true;
  options.onLog = [](const fpsclient::engine::LogEntry& line) {
    if (line.level != fpsclient::engine::LogLevel::Normal)
      std::fprintf(stderr, "%s: %s\n", fpsclient::engine::LogLevelName(line.level),
                   line.text.c_str());
  };
  auto game = fpsclient::Game::Create(std::move(options));
  if (!game) return Fail(game.error().message);
  fpsclient::Game& g = **game;
  if (!g.RunUntilIdle()) return Fail("the login screen did not settle");

  fpsclient::engine::Result<void> touched = g.Type("SignInUserName", argv[2]);
  if (touched) touched = g.Type("SignInPassword", argv[3]);
  if (touched) touched = g.Tap("SignInAccount");
  if (!touched) return Fail("the login screen's form: " + touched.error().message);
  if (!g.RunUntilIdle()) return Fail("no answer from the login server");

  // The data store is the login scene's and stays across scene loads once made.
  fpsclient::qn_DataBase* store = fpsclient::qn_DataBase::Instance();
  if (!store || !store->isLogged || !store->LocalUser)
    return Fail("not signed in: " + Text(g, "LogText"));
  const int before = store->LocalUser->Coins;
  std::printf("signed in as %s on the login server; coins before: %d\n",
              store->LocalUser->NickName.c_str(), before);

  // The server is the authority: the balance changes once it has confirmed the save.
  store->SaveNewCoins(coins);
  if (!g.RunUntilIdle()) return Fail("no answer to the save");
  const int after = store->LocalUser->Coins;
  std::printf("added %d coins; coins after: %d\n", coins, after);
  return after == before + coins ? 0 : Fail("the server did not confirm the coins");
}
