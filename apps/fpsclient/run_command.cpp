// fpsclient run SCENARIO.json|FOLDER: drives the game's screens by their objects' names and checks
// what they show (see scenario.h), with the fixtures of scenario_given.h; a folder's files play in
// the order of their names on one game (scenario_play.h). fpsclient demo: the folder
// scenarios/demo on a local backend of its own, told by the demo's printer: the main menu's whole
// path from the start-up scene, a short match, the lobby's coin shop and armory across restarts of
// the game, the login server's account. Exit code 0 when every expectation held, 1 when one failed
// or a step could not be done, 2 for a scenario that cannot be read or set up.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "demo_printer.h"
#include "fpsclient/platform/engine/resources.h"
#include "scenario_run.h"

namespace fpsclient {

namespace {

constexpr const char* kUsage =
    "usage: fpsclient run [--local-backend] SCENARIO.json|FOLDER [--config FILE] [--data DIR] "
    "[--json]\n"
    "  a folder's *.json files play in the order of their names, each going on from the last\n"
    "  without --data the run gets a fresh data folder of its own\n"
    "  --local-backend: the servers are a local backend of the run's own, seeded from each\n"
    "  scenario's \"given\" section as it begins, and the settings point at it\n";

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
  auto files = ReadScenarioFiles(words->front());
  if (!files) return Unreadable(options, "run", files.error().message);
  std::error_code error;
  const bool several = std::filesystem::is_directory(words->front(), error);
  auto report = options.json ? JsonReport(stdout, several) : TextReport(stdout, several);
  PlayOptions play;
  // The backend's console would interleave with the client's log from its own threads.
  play.localBackend = localBackend;
  return PlayScenarioFiles(*files, options, play, *report);
}

int DemoCommand(const Args& args, CommonOptions options) {
  constexpr const char* kDemoUsage =
      "usage: fpsclient demo [FOLDER] [--config FILE]\n"
      "  plays the chapters of scenarios/demo (or of FOLDER) against a local backend: the main "
      "menu, a short match, the lobby's coin shop and armory, the login server's account; it "
      "keeps nothing and has no JSON output\n";
  FlagReader flags = CommandFlags("demo", kDemoUsage, options);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  if (words->size() > 1 || options.json) {
    std::fputs(kDemoUsage, stderr);
    return 2;
  }
  auto files =
      ReadScenarioFiles(words->empty() ? engine::InstalledDataFolder() + "/demo" : words->front());
  if (!files) return Unreadable(options, "demo", files.error().message);
  // A phone with nothing stored, whose data goes with the run.
  options.dataDir.clear();
  DemoPrinter printer(stdout);
  PlayOptions play;
  play.command = "demo";
  play.localBackend = true;
  play.backendLog = [&printer](const std::string& line) { printer.Backend(line); };
  return PlayScenarioFiles(*files, options, play, printer);
}

}  // namespace fpsclient
