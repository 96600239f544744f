#pragma once
// Playing scenario files: one file, or a folder of them in the order of their names, on one game,
// one data folder and (with the local backend) one backend, so that each file goes on from where
// the one before it left the screens, the stored settings and the servers. Each file's fixtures
// are seeded as it begins. A report tells the run as it goes: the run's text or its JSON document
// (fpsclient run), the demo's narration (demo_printer.h).

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "fpsclient/platform/engine/result.h"
#include "scenario.h"
#include "scenario_given.h"

namespace fpsclient {

struct ScenarioFile {
  std::string path;
  Scenario scenario;
  ScenarioGiven given;
};

// The file, or every *.json file of the folder in the order of their names (its folders left
// out); the first that does not read fails the whole, naming it. A folder without one is Missing.
engine::Result<std::vector<ScenarioFile>> ReadScenarioFiles(const std::string& path);

// What a run tells as it goes: Begin, then for each file File and for each of its steps Before
// and After, and last End, unless the run could not be set up. Everything on the engine's thread.
class ScenarioReport {
 public:
  virtual ~ScenarioReport() = default;
  // Before the first step; the runner's log holds the game's start. A report may add its sinks.
  virtual void Begin(ScenarioRunner& runner) = 0;
  // The file begins; `number` counts the files of the run from 1.
  virtual void File(const ScenarioFile& file, int number) = 0;
  // `number` counts the file's steps from 1.
  virtual void Before(const ScenarioStep& step, int number, ScenarioRunner& runner) = 0;
  virtual void After(const ScenarioStep& step, int number, const StepResult& result,
                     ScenarioRunner& runner) = 0;
  // The run's exit code: 0 when every step was done and every check held, else 1.
  virtual void End(int exitCode) = 0;
};

// fpsclient run's reports on `out`. Text prints the log lines, snapshots, checks and failures as
// they come, each file's path before its steps when the run has several. JSON prints one document
// at the end: {"ok", "exitCode", "steps" (how many ran), "log": [{"step", "level", "text"}] (step
// 0: the game's start, before the first step), "snapshots": [{"step", "screen"}], "failures":
// [{"step", "message"}], "notes": [{"step", "text"}], "held": [{"step", "text"}] (the checks
// beside the screens that held)}; with several files each entry names its "file" too.
std::unique_ptr<ScenarioReport> TextReport(std::FILE* out, bool severalFiles);
std::unique_ptr<ScenarioReport> JsonReport(std::FILE* out, bool severalFiles);

struct PlayOptions {
  const char* command = "run";  // for the messages
  bool localBackend = false;    // the servers are a local backend of the run's own
  // The local backend's console lines, from its threads; nothing shows them when empty.
  std::function<void(const std::string&)> backendLog;
};

// Plays the files on one game from a phone with nothing stored (or the data folder of --data),
// with the deployment settings of the options (pointed at the local backend when there is one).
// The run's exit code: 0 or 1 as the report's End has it; 2, after printing why (the document of
// UnreadableScenarioDocument with --json), when the game, the backend or a file's fixtures could
// not be set up.
int PlayScenarioFiles(const std::vector<ScenarioFile>& files, const CommonOptions& options,
                      const PlayOptions& play, ScenarioReport& report);

// Prints why a scenario cannot be read or set up, as --json has it or on the standard error;
// answers the exit code 2.
int Unreadable(const CommonOptions& options, const char* command, const std::string& reason);

}  // namespace fpsclient
