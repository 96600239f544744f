#pragma once
// The fpsclient program's commands, in one table. main() reads the options every command shares
// up to the command's name; the command reads the rest of its words with the same flag reader
// (CommandFlags), so shared options may also follow the name. A command returns the program's
// exit code: 0 done, 1 failed, 2 used wrongly.

#include <string>
#include <utility>
#include <vector>

#include "flags.h"

namespace fpsclient {

struct CommonOptions {
  std::string configFile;    // --config FILE: deployment settings
  std::string dataDir;       // --data DIR: persistent data folder
  std::string resourcesDir;  // --resources DIR: the game's settings assets
  bool json = false;         // --json: one JSON document on standard output
};

struct Command {
  const char* name;
  // Lines of the program's usage: the words after "fpsclient", and what they do.
  std::vector<std::pair<const char*, const char*>> synopsis;
  // `args` are the words after the command's name, flags included; `options` holds the shared
  // options given before it.
  int (*run)(const Args& args, CommonOptions options);
};

const std::vector<Command>& Commands();
// The program's usage, from the table.
std::string ProgramUsage();
// The whole program: the words after its name, and the exit code.
int RunProgram(const Args& args);

// A reader of the command's flags that knows the shared options too.
FlagReader CommandFlags(const std::string& command, const std::string& usage,
                        CommonOptions& options);

int ApiCommand(const Args& args, CommonOptions options);
int JsonCommand(const Args& args, CommonOptions options);
int BackendCommand(const Args& args, CommonOptions options);
int RunCommand(const Args& args, CommonOptions options);
int DemoCommand(const Args& args, CommonOptions options);
int AccountCommand(const Args& args, CommonOptions options);
int ViewCommand(const Args& args, CommonOptions options);

}  // namespace fpsclient
