#pragma once
// The fpsclient program's commands. main() takes the options every command shares off the command
// line and hands each command the words that follow its name.

#include <string>
#include <vector>

struct CommonOptions {
  std::string configFile;    // --config FILE: deployment settings
  std::string dataDir;       // --data DIR: persistent data folder
  std::string resourcesDir;  // --resources DIR: the game's settings assets
  bool json = false;         // --json: one JSON document on standard output
};

using Args = std::vector<std::string>;

int ApiCommand(const Args& args, const CommonOptions& options);
int JsonCommand(const Args& args, const CommonOptions& options);
int BackendCommand(const Args& args, const CommonOptions& options);
int RunCommand(const Args& args, const CommonOptions& options);
int DemoCommand(const Args& args, const CommonOptions& options);
int AccountCommand(const Args& args, const CommonOptions& options);
