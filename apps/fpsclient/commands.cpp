#include "commands.h"

#include <algorithm>
#include <cstdio>

#include <fpsclient/version.h>

namespace fpsclient {

namespace {

constexpr const char* kOptions =
    "\n"
    "options for every command:\n"
    "  --config FILE     deployment settings (JSON); FPSCLIENT_<NAME> variables override them\n"
    "  --data DIR        persistent data folder\n"
    "  --resources DIR   the game's settings assets\n"
    "  --json            print one JSON document instead of text\n";

// Where the descriptions start in the usage; a longer synopsis keeps two spaces before its own.
constexpr std::size_t kSynopsisWidth = 34;

}  // namespace

const std::vector<Command>& Commands() {
  static const std::vector<Command> table = {
      {"demo", {{"demo", "play the game's flows against a local backend"}}, DemoCommand},
      {"run",
       {{"run [--local-backend] SCENARIO.json",
         "drive the screens by name and check what they show (a folder: its files in order)"}},
       RunCommand},
      {"api",
       {{"api ENDPOINT [member=value ...]", "send one request to the operator's API"}},
       ApiCommand},
      {"account",
       {{"account init", "ask the login server for the address and game version"},
        {"account signin NAME PASSWORD [OP ...]",
         "sign in on the login server, then run data-store OPs"}},
       AccountCommand},
      {"view",
       {{"view [--demo] [--port P] [--scene S]", "a live page of the screens on 127.0.0.1"}},
       ViewCommand},
      {"json", {{"json", "read JSON on standard input, write it back compact"}}, JsonCommand},
      {"backend",
       {{"backend [--port P] [--db FILE]", "run the local backend on loopback"},
        {"backend credit PHONE RUPEES", "credit a wallet of the local backend (development)"},
        {"backend player NAME PASSWORD", "add a login-server player to the local backend"},
        {"backend reply-ticket ID TEXT", "answer a support ticket as the staff"},
        {"backend ban|unban|activate NAME", "ban, unban or activate a login-server account"}},
       BackendCommand},
  };
  return table;
}

std::string ProgramUsage() {
  std::string usage =
      "usage: fpsclient COMMAND [options]\n"
      "       fpsclient --version\n\ncommands:\n";
  for (const Command& command : Commands()) {
    for (auto& [words, what] : command.synopsis) {
      std::string line = std::string("  ") + words;
      const std::size_t end = std::max(line.size() + 2, kSynopsisWidth + 2);
      line.resize(end, ' ');
      usage += line + what + "\n";
    }
  }
  return usage + kOptions;
}

FlagReader CommandFlags(const std::string& command, const std::string& usage,
                        CommonOptions& options) {
  FlagReader flags(command.empty() ? "fpsclient" : "fpsclient " + command, usage);
  flags.Value("--config", &options.configFile)
      .Value("--data", &options.dataDir)
      .Value("--resources", &options.resourcesDir)
      .Switch("--json", &options.json);
  return flags;
}

int RunProgram(const Args& args) {
  const std::string usage = ProgramUsage();
  CommonOptions options;
  FlagReader flags = CommandFlags("", usage, options);
  bool version = false;
  flags.Switch("--version", &version);
  auto words = flags.ReadUpToWord(args);
  if (!words) return flags.exitCode();
  if (version) {
    std::printf("fpsclient %s\n", FPSCLIENT_VERSION);
    return 0;
  }
  if (words->empty()) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  for (const Command& command : Commands()) {
    if (words->front() == command.name) {
      return command.run(Args(words->begin() + 1, words->end()), std::move(options));
    }
  }
  std::fprintf(stderr, "fpsclient: unknown command '%s'\n\n%s", words->front().c_str(),
               usage.c_str());
  return 2;
}

}  // namespace fpsclient
