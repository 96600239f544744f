// fpsclient run SCENARIO.json|FOLDER: drives the game's screens by their objects' names and checks
// what they show (see scenario.h), with the fixtures of scenario_given.h; a folder's files play in
// the order of their names on one game (scenario_play.h). fpsclient demo: the folder
// scenarios/demo on a local backend of its own, told by the demo's printer: the main menu's whole
// path from the start-up scene, a short match, the lobby's coin shop and armory across restarts of
// the game, the login server's account. Exit code 0 when every expectation held, 1 when one failed
// or a step could not be done, 2 for a scenario that cannot be read or set up.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "demo_printer.h"
#include "fpsclient/platform/engine/resources.h"
#include "scenario_run.h"

namespace fpsclient {

namespace {

constexpr const char* kUsage =
    "usage: fpsclient run [--local-backend] SCENARIO.json|FOLDER [--config FILE] [--data DIR]\n"
    "                     [--resources DIR] [--json]\n"
    "  a folder's *.json files play in the order of their names, each going on from the last\n"
    "  without --data the run gets a fresh data folder of its own\n"
    "  --local-backend: the servers are a local backend of the run's own, seeded from each\n"
    "  scenario's \"given\" section as it begins, and the settings point at it\n";

constexpr const char* kDemoUsage =
    "usage: fpsclient demo [FOLDER] [--config FILE] [--resources DIR] [--json]\n"
    "  plays the chapters of scenarios/demo (or of FOLDER) against a local backend: the main\n"
    "  menu, a short match, the lobby's coin shop and armory, the login server's account; it\n"
    "  keeps nothing (no --data); --json gives the run's report as fpsclient run --json has it\n";

// Under --json the run's report becomes the envelope's: its log lines there, the rest (steps,
// snapshots, failures, notes, held) as the result, and the first failure as the error.
int PlayForEnvelope(const std::vector<ScenarioFile>& files, const CommonOptions& options,
                    const PlayOptions& play, bool several) {
  Output& out = Out(options);
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  if (!memory) return out.Fail("io", "no memory for the run's report");
  int exitCode = 0;
  {
    auto report = JsonReport(memory, several);
    exitCode = PlayScenarioFiles(files, options, play, *report);
  }
  std::fclose(memory);
  const std::string text(buffer, size);
  std::free(buffer);
  auto doc = Output::Json::parse(text, nullptr, false);
  if (!doc.is_object()) return exitCode;
  out.log = doc["log"];
  for (const char* key : {"ok", "exitCode", "log"})
    doc.erase(key);
  if (exitCode == 1 && !doc["failures"].empty()) {
    out.Fail("failed", doc["failures"][0].value("message", std::string()));
  }
  out.result = std::move(doc);
  return exitCode;
}

}  // namespace

std::string RunUsage() {
  return kUsage;
}

std::string DemoUsage() {
  return kDemoUsage;
}

int RunCommand(const Args& args, CommonOptions options) {
  bool localBackend = false;
  FlagReader flags = CommandFlags("run", kUsage, options);
  flags.Switch("--local-backend", &localBackend);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  if (words->empty()) return Out(options).Usage("no scenario file or folder given");
  if (words->size() > 1)
    return Out(options).Usage("one scenario file or folder, not \"" + (*words)[1] + "\" too");
  auto files = ReadScenarioFiles(words->front());
  if (!files) return Unreadable(options, "run", files.error().message);
  std::error_code error;
  const bool several = std::filesystem::is_directory(words->front(), error);
  PlayOptions play;
  // The backend's console would interleave with the client's log from its own threads.
  play.localBackend = localBackend;
  if (options.json) return PlayForEnvelope(*files, options, play, several);
  auto report = TextReport(stdout, several);
  return PlayScenarioFiles(*files, options, play, *report);
}

int DemoCommand(const Args& args, CommonOptions options) {
  FlagReader flags = CommandFlags("demo", kDemoUsage, options);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  if (words->size() > 1) return Out(options).Usage("one folder, not \"" + (*words)[1] + "\" too");
  auto files =
      ReadScenarioFiles(words->empty() ? engine::InstalledDataFolder() + "/demo" : words->front());
  if (!files) return Unreadable(options, "demo", files.error().message);
  // A phone with nothing stored, whose data goes with the run.
  options.dataDir.clear();
  PlayOptions play;
  play.command = "demo";
  play.localBackend = true;
  if (options.json) return PlayForEnvelope(*files, options, play, /*several=*/true);
  DemoPrinter printer(stdout);
  play.backendLog = [&printer](const std::string& line) { printer.Backend(line); };
  return PlayScenarioFiles(*files, options, play, printer);
}

}  // namespace fpsclient
