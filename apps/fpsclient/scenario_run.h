#pragma once
// `fpsclient run` and `fpsclient demo`: scenario files (scenario_play.h) played on a game of the
// program's options, with the fixtures of scenario_given.h on a local backend of the run's own.

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "fpsclient/scenario/scenario.h"
#include "fpsclient/scenario/scenario_play.h"

namespace fpsclient {

struct PlayOptions {
  const char* command = "run";  // for the messages
  bool localBackend = false;    // the servers are a local backend of the run's own
  // The local backend's console lines, from its threads; nothing shows them when empty.
  std::function<void(const std::string&)> backendLog;
};

// Plays the files on one game from a phone with nothing stored (or the data folder of --data),
// with the deployment settings of the options (pointed at the local backend when there is one).
// The run's exit code: 0 or 1 as the report's End has it; after printing why, 2 when a file's
// fixtures could not be read or set up, 1 when the local backend did not start.
int PlayScenarioFiles(const std::vector<ScenarioFile>& files, const CommonOptions& options,
                      const PlayOptions& play, ScenarioReport& report);

// Prints why a scenario cannot be read or set up, as --json has it or on the standard error;
// answers the exit code 2.
int Unreadable(const CommonOptions& options, const char* command, const std::string& reason);

}  // namespace fpsclient
