#pragma once
// Game: the client as a game project embeds it. It reads the deployment settings, builds the
// engine on them, loads the game's build list (scenes/scenes.h) and the first scene, and runs
// frames. A host needs nothing else to start; the engine stays reachable for what this leaves out.
//
//   GameOptions options;
//   options.deploymentFile = "deploy.json";
//   auto game = Game::Create(std::move(options));
//   if (!game) return Report(game.error().message);
//   while (running) (*game)->Frame();
//
// A host drives the screens as a finger does, by the objects' names (Tap, Type), and reads them
// through Find; the scenario runner (scenario/scenario.h) plays whole scripts of such steps.
//
// The frame loop. Everything of one game runs on one thread at a time; different games run on
// different threads at once, each its own phone (nothing of one is shared with another). The
// scenes' behaviours, the request handlers, timers and tasks run on the thread that calls Frame;
// nothing is locked, and nothing may be called from another thread while it runs. A game may move
// to another thread between frames. One Frame is, in order: wait until the frame is due (on the
// real clock, until the frame interval has passed since the last one, though the first frame and
// one that replaces the scenes are due at once; on the simulated clock, only on the network, and
// only when nothing else could move); advance the clock; drive the web requests and mark the
// finished exchanges; Start of new behaviours; Update; resume ready tasks; fire due timers; end of
// frame (destroys, and the scene replacement a load asked for). A request's handler is called back
// in a later frame than the one that sent it, once its exchange is done: a sign-in takes a few
// frames, and on the real clock the wall time of the exchange, which is why Frame waits (frames
// run back to back would be over before any answer came).
//
// Callbacks (button presses, request handlers) run inside Frame on the same thread. They may do
// what game code does: load a scene (it replaces the loaded ones at the end of the frame), send
// requests, create and destroy objects. The log callback runs on the thread that writes the line,
// which is the game's for everything the game writes, from Create on; it runs under the log's
// lock, so it may only read the line, never write to the log or call back into the game.
//
// Which scene brings which manager: a manager is a behaviour of a scene, and its Instance() finds
// it among the loaded scenes, so it is null until that scene is loaded (and has run a frame).
//   "Start"     InitializePlaymakerAds, Navigation (loads "MainMenu" about 2 s in)
//   "MainMenu"  APIController, APIManager (kept across loads once made), UIManager,
//               OrientationManager
//   "Login"     qn_LoginPro, qn_DataBase, qn_UserSupport, qn_VessaLoadingWindow, the kit's forms
//               and BanCheck
//   "Lobby"     kit::Lobby, qn_UserProfile, kit::RankingWindow, kit::ShopScreen, qn_WeaponsLoadout
//   "Match"     kit::MatchManager, kit::MatchScreen, kit::ObjectPool, kit::BotManager
// A host that never loads "MainMenu" and asks for APIManager::Instance() gets null. Between
// frames such a call reaches the game current on the caller's thread: the last one made there,
// or the one an engine::Engine::Scope holds (Tap, Type and LoadScene hold their own).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fpsclient/host/touch.h"
#include "fpsclient/platform/engine/deployment_settings.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/result.h"
#include "fpsclient/platform/engine/scene.h"
#include "fpsclient/platform/engine/scene_manager.h"

namespace fpsclient {

struct GameOptions {
  // The deployment settings (server addresses, secrets): read from a file, with the environment's
  // FPSCLIENT_<NAME> on top, or given as values, used as they are. Neither: the environment alone.
  std::string deploymentFile;
  std::optional<engine::DeploymentSettings> deployment;
  // The persistent data folder, created if missing; empty: a per-user folder.
  std::string dataFolder;
  // The game's settings assets; empty: the installed ones (engine::FindResourcesFolder).
  std::string resourcesFolder;
  // Every log line, from the set-up's on (the engine's start-up warnings among them).
  std::function<void(const engine::LogEntry&)> onLog;
  // Every web exchange that ends, inside the frame that ends it (engine::ExchangeObserver).
  engine::ExchangeObserver onExchange;
  // The real clock follows wall time; the simulated one steps frameTime per frame and never
  // advances while an exchange is pending, for tests and tools.
  bool simulatedClock = false;
  double frameTime = 1.0 / 60.0;
  // The scene loaded at start, by name or build index: "Start" is the game's own beginning.
  engine::SceneRequest scene = std::string("Start");
};

class Game {
 public:
  // The game set up, or why not. The first scene is loaded by the first Frame, so its managers
  // exist from then on. Why not: settings that cannot be read or are both a file and values,
  // an unusable data folder or a missing resources folder (each named), a scene not in the build
  // list. Nothing of a refused start is left running.
  static engine::Result<std::unique_ptr<Game>> Create(GameOptions options);

  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game();

  // One frame, waiting first until it is due (above).
  void Frame();
  // Runs frames until nothing is pending: no exchange, no ready task, no scene load, and no timer
  // due within horizon seconds of game time. False when wallSeconds ran out first.
  bool RunUntilIdle(double horizon = 1.0, double wallSeconds = 60);

  // Loads a scene of the build list at the end of the frame; false, with a logged error, for a
  // name or index it does not hold.
  bool LoadScene(const engine::SceneRequest& scene) {
    engine::Engine::Scope current(*engine_);
    return engine_->LoadScene(scene);
  }
  engine::Scene* activeScene() const { return engine_->activeScene(); }
  // The object at a path across the loaded scenes ("loginPanel/usernamePotrait"), or null.
  engine::GameObject* Find(std::string_view path) const { return engine_->Find(path); }

  // A finger on the screen (touch.h), between frames: presses the button or flips the toggle at
  // the path, or types the text into the input field there, as a player does. What a press sets
  // off runs at once; its requests are answered in later frames. Refused, naming the path and
  // why, where a finger could not reach: no such object, hidden, not interactable, covered by a
  // popup, or not a button (a field) at all.
  engine::Result<void> Tap(std::string_view path) { return TapOn(*engine_, path); }
  engine::Result<void> Type(std::string_view path, const std::string& text) {
    return TypeInto(*engine_, path, text);
  }

  // The engine's log: add further sinks, or write to it.
  engine::Log& log() { return engine_->log(); }
  const engine::DeploymentSettings& deployment() const { return engine_->deployment(); }
  engine::Engine& engine() { return *engine_; }

 private:
  explicit Game(std::unique_ptr<engine::Engine> engine) : engine_(std::move(engine)) {}

  std::unique_ptr<engine::Engine> engine_;
  engine::Subscription logSink_;
};

}  // namespace fpsclient
