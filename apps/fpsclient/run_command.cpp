// fpsclient run SCENARIO.json|FOLDER: drives the game's screens by their objects' names and checks
// what they show (see scenario.h), with the fixtures of scenario_given.h; a folder's files play in
// the order of their names on one game (scenario_play.h). Exit code 0 when every expectation held,
// 1 when one failed or a step could not be done, 2 for a scenario that cannot be read or set up.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "scenario_play.h"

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
