// fpsclient run SCENARIO.json: drives the game's screens by their objects' names and checks what
// they show (see scenario.h), with the fixtures of scenario_given.h. Exit code 0 when every
// expectation held, 1 when one failed or a step could not be done, 2 for a scenario that cannot
// be read or set up.

#include <cstdio>

#include "client_setup.h"
#include "commands.h"
#include "embedded_backend.h"
#include "platform/engine/local_file.h"
#include "platform/engine/temp_folder.h"
#include "scenario.h"
#include "scenario_given.h"
#include "scenes/scenes.h"

namespace {

constexpr const char* kUsage =
    "usage: fpsclient run [--local-backend] SCENARIO.json [--config FILE] [--data DIR] [--json]\n"
    "  without --data the scenario gets a fresh data folder of its own\n"
    "  --local-backend: the servers are a local backend of the run's own, seeded from the\n"
    "  scenario's \"given\" section, and the settings point at it\n";

int Unreadable(const CommonOptions& options, const std::string& reason) {
  if (options.json) {
    std::printf("%s\n", UnreadableScenarioDocument(reason).dump().c_str());
  } else {
    std::fprintf(stderr, "fpsclient run: %s\n", reason.c_str());
  }
  return 2;
}

}  // namespace

int RunCommand(const Args& args, CommonOptions options) {
  bool localBackend = false;
  FlagReader flags = CommandFlags("run", kUsage, options);
  flags.Switch("--local-backend", &localBackend);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  if (words->size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& file = words->front();
  const engine::Result<std::string> text = engine::ReadLocalFile(file, engine::kScenarioFileLimit);
  if (!text) return Unreadable(options, text.error().message);
  auto scenario = Scenario::Parse(*text);
  if (!scenario) return Unreadable(options, file + ": " + scenario.error().message);
  auto given = ScenarioGiven::Parse(*text);
  if (!given) return Unreadable(options, file + ": " + given.error().message);

  auto deployment = LoadDeployment(options);
  if (!deployment) return 2;
  std::optional<engine::TempFolder> backendFolder;
  std::optional<EmbeddedBackend> backend;
  if (localBackend) {
    backendFolder.emplace("fpsclient-backend-");
    // The backend's console would interleave with the client's log from its own threads.
    backend.emplace(
        backendFolder->path(), [](const std::string&) {}, *deployment);
    if (auto started = backend->Start(); !started) {
      std::fprintf(stderr, "fpsclient run: the local backend did not start: %s\n",
                   started.error().message.c_str());
      return 2;
    }
    if (auto seeded = given->Seed(backend->server()); !seeded) {
      return Unreadable(options, file + ": " + seeded.error().message);
    }
    backend->PointAt(*deployment);
  }
  // A scenario starts from a phone with nothing stored, so it runs the same every time.
  std::optional<engine::TempFolder> data;
  CommonOptions engineOptions = options;
  if (engineOptions.dataDir.empty()) {
    data.emplace("fpsclient-run-");
    engineOptions.dataDir = data->path();
  }
  std::unique_ptr<engine::Engine> engine;
  auto launch = [&]() -> engine::Engine* {
    engine.reset();  // a restart ends the running game first
    engine = MakeEngine(engineOptions, *deployment);
    if (engine) engine->SetBuildList(GameScenes());
    return engine.get();
  };
  if (!launch()) return 2;
  if (!given->settings.values.empty()) ScenarioRunner(*engine).Run(given->settings);
  return RunScenario(*engine, *scenario, options.json, stdout, launch,
                     backend ? &*backend : nullptr);
}
