/*
 * Plays a list of scenario files in order on one game, relaunched whenever the runner calls for
 * it. Fixtures of every file are parsed first, then the deployment settings are loaded. With a
 * local backend, the backend is started, seeded with the first file's fixtures and put into those
 * settings before the engine is made from them. Later files are seeded one at a time, as their
 * turn comes.
 */
#include "scenario_run.h"

#include <memory>
#include <optional>

#include "client_setup.h"
#include "embedded_backend.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/scenes/scenes.h"
#include "scenario_backend.h"
#include "scenario_given.h"

namespace fpsclient {

int Unreadable(const CommonOptions& options, const char*, const std::string& reason) {
  return Out(options).Usage(reason);
}

int PlayScenarioFiles(const std::vector<ScenarioFile>& files, const CommonOptions& options,
                      const PlayOptions& play, ScenarioReport& report) {
  // Every file's fixtures read before anything starts, as its steps are.
  std::vector<ScenarioGiven> given;
  for (const ScenarioFile& file : files) {
    auto read = ScenarioGiven::Parse(file.scenario.fixtures);
    if (!read) return Unreadable(options, play.command, file.path + ": " + read.error().message);
    given.push_back(std::move(*read));
  }
  auto deployment = LoadDeployment(options);
  if (!deployment) return 2;
  std::optional<engine::TempFolder> backendFolder;
  std::optional<EmbeddedBackend> backend;
  // Without a local backend this does nothing and succeeds, so the fixtures are parsed but never
  // stored anywhere.
  auto seed = [&](std::size_t file) -> engine::Result<void> {
    if (!backend) return {};
    return given[file].Seed(backend->server());
  };
  if (play.localBackend) {
    backendFolder.emplace("fpsclient-backend-");
    backend.emplace(
        backendFolder->path(), play.backendLog ? play.backendLog : [](const std::string&) {},
        *deployment);
    if (auto started = backend->Start(); !started) {
      return Out(options).Fail("failed",
                               "the local backend did not start: " + started.error().message);
    }
    // The first file's fixtures are there before the game starts.
    if (auto seeded = seed(0); !seeded) {
      return Unreadable(options, play.command, files.front().path + ": " + seeded.error().message);
    }
    // Must come before the first launch, because MakeEngine is given these settings.
    backend->PointAt(*deployment);
  }
  // A run starts from a phone with nothing stored, so it runs the same every time.
  std::optional<engine::TempFolder> data;
  CommonOptions engineOptions = options;
  if (engineOptions.dataDir.empty()) {
    data.emplace("fpsclient-run-");
    engineOptions.dataDir = data->path();
  }
  // Declared after the temporary folders and the backend, so on return the engine is destroyed
  // before them.
  std::unique_ptr<engine::Engine> engine;
  auto launch = [&]() -> engine::Engine* {
    engine.reset();  // a restart ends the running game first
    engine = MakeEngine(engineOptions, *deployment);
    if (engine) engine->SetBuildList(GameScenes());
    return engine.get();
  };
  if (!launch()) return 2;
  ScenarioRunner runner(*engine, launch);
  std::optional<BackendSteps> backendSteps;
  if (backend) {
    backendSteps.emplace(*backend);
    runner.UseServers(*backendSteps);
  }
  // The callback's number counts files from 1 while the parsed fixtures count from 0: file 2 seeds
  // given[1].
  const engine::Result<int> played =
      PlayScenarios(runner, files, report, [&](const ScenarioFile&, int number) {
        // The first file's are seeded already.
        return number == 1 ? engine::Result<void>() : seed(static_cast<std::size_t>(number - 1));
      });
  if (!played) return Unreadable(options, play.command, played.error().message);
  return *played;
}

}  // namespace fpsclient
