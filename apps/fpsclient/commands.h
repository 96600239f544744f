#pragma once
// The fpsclient program's commands, in one table. main() reads the options every command shares
// up to the command's name; the command reads the rest of its words with the same flag reader
// (CommandFlags), so shared options may also follow the name. A command returns the program's
// exit code: 0 done as asked, 1 failed (a refusal by a server included), 2 used wrongly.
//
// Every command speaks through one Output. As text it prints as it goes and its failures go to
// standard error; under --json it prints nothing itself and the program prints one document when
// the command ends, the envelope:
//   {"ok": exit code 0, "exitCode": N, "log": [{"level", "text"}, ...], "result": the command's
//    own result or null, "error": {"kind", "message"} (only when not ok)}
// Kinds: "usage" (exit 2), "transport" (no usable answer from a server), "refused" (a server
// answered no), "io" (a file or folder of this machine), "failed" (the rest).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "flags.h"

namespace fpsclient {

class Output {
 public:
  using Json = nlohmann::ordered_json;

  bool json = false;                  // --json: the envelope instead of text
  std::string program = "fpsclient";  // names the command in messages: "fpsclient api"
  std::string usage;                  // the command's usage
  Json log = Json::array();           // the envelope's log lines
  Json result;                        // the envelope's result; null when the command has none

  // Text for standard output; nothing under --json.
  void Print(const std::string& text) const;
  // A failure of the kind (not "usage": that is Usage): "fpsclient CMD: message" on standard
  // error, or under --json the envelope's error (the first failure is the one it keeps). 1.
  int Fail(const std::string& kind, const std::string& message);
  // A usage error: one line that names the argument and why, then the command's usage. 2.
  int Usage(const std::string& why);
  // --help and "help CMD": the usage on standard output, or the envelope's result {"usage"}. 0.
  int Help();
  // The envelope of a command that ended with the exit code.
  std::string Envelope(int exitCode) const;

 private:
  std::optional<std::pair<std::string, std::string>> error_;  // kind, message
};

// Which of the shared options a command can use; the others are refused.
enum Shared : unsigned {
  kConfig = 1,
  kData = 2,
  kResources = 4,
  kEngine = kConfig | kData | kResources,  // a command that runs the client's engine
};

struct CommonOptions {
  std::string configFile;    // --config FILE: deployment settings
  std::string dataDir;       // --data DIR: persistent data folder
  std::string resourcesDir;  // --resources DIR: the game's settings assets
  bool json = false;         // --json: one JSON document on standard output
  Output* output = nullptr;  // the program's; set by RunProgram
};

// The command's output; one that prints text when the options have none (a caller of its own).
Output& Out(const CommonOptions& options);

struct Command {
  const char* name;
  // Lines of the program's usage: the words after "fpsclient", and what they do.
  std::vector<std::pair<const char*, const char*>> synopsis;
  // `args` are the words after the command's name, flags included; `options` holds the shared
  // options given before it.
  int (*run)(const Args& args, CommonOptions options);
  std::string (*usage)();  // its own usage, for --help, "help CMD" and after a usage error
  unsigned shared;         // the shared options it uses (Shared)
};

const std::vector<Command>& Commands();
// The program's usage, from the table.
std::string ProgramUsage();
// The whole program: the words after its name, and the exit code.
int RunProgram(const Args& args);

// A reader of the command's flags that knows the shared options too: those the command's row of
// the table does not use are refused, given before its name or after it.
FlagReader CommandFlags(const std::string& command, const std::string& usage,
                        CommonOptions& options);

int ApiCommand(const Args& args, CommonOptions options);
int JsonCommand(const Args& args, CommonOptions options);
int BackendCommand(const Args& args, CommonOptions options);
int RunCommand(const Args& args, CommonOptions options);
int DemoCommand(const Args& args, CommonOptions options);
int AccountCommand(const Args& args, CommonOptions options);
int ViewCommand(const Args& args, CommonOptions options);
int SwarmCommand(const Args& args, CommonOptions options);

std::string ApiUsage();
std::string JsonUsage();
std::string BackendUsage();
std::string RunUsage();
std::string DemoUsage();
std::string AccountUsage();
std::string ViewUsage();
std::string SwarmUsage();

}  // namespace fpsclient
