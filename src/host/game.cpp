#include "fpsclient/host/game.h"

#include <unistd.h>

#include <utility>

#include "fpsclient/platform/engine/atomic_file.h"
#include "fpsclient/platform/engine/resources.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

namespace {

// Hands each line to the host's callback.
class CallbackSink : public engine::LogSink {
 public:
  explicit CallbackSink(std::function<void(const engine::LogEntry&)> onLog)
      : onLog_(std::move(onLog)) {}
  void Write(const engine::LogEntry& entry) override { onLog_(entry); }

 private:
  std::function<void(const engine::LogEntry&)> onLog_;
};

engine::Result<engine::DeploymentSettings> ReadDeployment(GameOptions& options) {
  if (!options.deploymentFile.empty() && options.deployment) {
    return engine::Error{engine::ErrorCode::Malformed,
                         "the deployment settings are given both as the file " +
                             options.deploymentFile + " and as values; give one"};
  }
  if (options.deployment) return std::move(*options.deployment);
  return engine::DeploymentSettings::Load(options.deploymentFile);
}

// The deployment's network settings, the folders and the clock, as the engine takes them.
engine::EngineOptions EngineOptionsFor(const engine::DeploymentSettings& deployment,
                                       std::string dataFolder, std::string resourcesFolder,
                                       bool simulatedClock) {
  engine::EngineOptions options;
  options.simulatedClock = simulatedClock;
  options.persistentDataPath = std::move(dataFolder);
  options.resourcesPath = std::move(resourcesFolder);
  options.http.timeoutSeconds = deployment.httpTimeoutSeconds;
  options.http.maxResponseBytes = static_cast<std::size_t>(deployment.maxResponseBytes);
  options.http.caFile = deployment.caFile;
  options.http.allowCleartext = deployment.allowCleartext;
  return options;
}

}  // namespace

engine::Result<std::unique_ptr<Game>> Game::Create(GameOptions options) {
  engine::Result<engine::DeploymentSettings> deployment = ReadDeployment(options);
  if (!deployment) return deployment.error();

  engine::Result<std::string> resources = engine::FindResourcesFolder(options.resourcesFolder);
  if (!resources) return resources.error();

  engine::EngineOptions engineOptions =
      EngineOptionsFor(*deployment, options.dataFolder, *resources, options.simulatedClock);
  engineOptions.frameTime = options.frameTime;
  engineOptions.http.onExchange = std::move(options.onExchange);
  auto e = std::make_unique<engine::Engine>(std::move(engineOptions));
  // Checked before anything is saved there: a game that cannot keep its saves must not start. A
  // folder the engine has just made, and may write in, needs no file written to show it (a swarm
  // starts thousands of players, each on a folder of its own).
  const bool madeWritable =
      e->madeDataFolder() && ::access(e->persistentDataPath().c_str(), W_OK) == 0;
  if (!madeWritable) {
    if (auto problem = engine::FolderWriteProblem(e->persistentDataPath())) {
      return engine::Error{engine::ErrorCode::Io, "the data folder is unusable: " + *problem};
    }
  }

  engine::Engine::Scope current(*e);
  std::unique_ptr<Game> game(new Game(std::move(e)));
  if (options.onLog) {
    game->logSink_ = game->log().AddSink(std::make_shared<CallbackSink>(std::move(options.onLog)));
  }
  game->engine_->SetDeployment(std::move(*deployment));
  game->engine_->SetBuildList(GameScenes());
  if (!game->engine_->LoadScene(options.scene)) {
    const std::string name = std::holds_alternative<std::string>(options.scene)
                                 ? "\"" + std::get<std::string>(options.scene) + "\""
                                 : "number " + std::to_string(std::get<int>(options.scene));
    return engine::Error{engine::ErrorCode::Missing, "the build list holds no scene " + name};
  }
  return game;
}

Game::~Game() {
  // The sink goes before the engine, so no line reaches the callback during tear-down.
  logSink_.Reset();
  engine_.reset();
}

void Game::Frame() {
  engine_->WaitForNextFrame();
  engine_->Frame();
}

bool Game::RunUntilIdle(double horizon, double wallSeconds) {
  return engine::RunUntilIdle(*engine_, horizon, wallSeconds);
}

}  // namespace fpsclient
