/*
 * Runs the fpsclient program: it finds the command named by the words, hands it the words that
 * follow and reports how it ended as text or as one JSON envelope. RunProgram owns the Output and
 * the shared options for the whole run; Dispatch reads options up to the command's name and looks
 * that name up in the table behind Commands(). The same table feeds the help text and tells
 * CommandFlags which shared options to refuse. Under --json a failure is only remembered in
 * Output, and the envelope is printed after the command has returned.
 */
#include "commands.h"

#include <algorithm>
#include <cstdio>

#include <fpsclient/version.h>

namespace fpsclient {

namespace {

using Json = Output::Json;

// Fixed text that ProgramUsage puts after the table's rows. It is not derived from CommandFlags,
// so a new shared option has to be added here too.
constexpr const char* kOptions =
    "\n"
    "options (each command's usage says which it takes; `fpsclient help COMMAND`):\n"
    "  --config FILE     deployment settings (JSON); FPSCLIENT_<NAME> variables override them\n"
    "  --data DIR        persistent data folder\n"
    "  --resources DIR   the game's settings assets\n"
    "  --json            one JSON document on standard output: {ok, exitCode, log, result, error}\n"
    "  --help            the command's usage\n"
    "exit codes: 0 done as asked, 1 failed or refused, 2 used wrongly\n";

// Where the descriptions start in the usage; a longer synopsis keeps two spaces before its own.
constexpr std::size_t kSynopsisWidth = 34;

std::string Dumped(const Json& doc) {
  // Log lines and answers may carry bytes from a server that are not UTF-8.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Null when no name matches exactly; otherwise a pointer into the static table, which stays valid
// while the program runs.
const Command* Find(const std::string& name) {
  for (const Command& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// The table as the program's help gives it under --json: each command's name and synopsis lines.
Json Table() {
  Json commands = Json::array();
  for (const Command& command : Commands()) {
    Json synopsis = Json::array();
    for (auto& [words, what] : command.synopsis)
      synopsis.push_back(words);
    commands.push_back({{"name", command.name}, {"synopsis", synopsis}});
  }
  return commands;
}

int ProgramHelp(Output& output) {
  output.Help();
  output.result["commands"] = Table();
  return 0;
}

// Reading stops at the first plain word, so flags after the name are left to the command: in
// `fpsclient --json api X --data D` this reader takes --json, and the command gets X, --data and
// D.
int Dispatch(const Args& args, CommonOptions& options, Output& output) {
  FlagReader flags = CommandFlags("", output.usage, options);
  bool version = false;
  flags.Switch("--version", &version);
  auto words = flags.ReadUpToWord(args);
  if (!words) {
    // No words with exit code 0 means the reader has already answered the request without an
    // error; the table then joins the result, as ProgramHelp does for a bare "help".
    if (flags.exitCode() == 0) output.result["commands"] = Table();
    return flags.exitCode();
  }
  if (version) {
    output.result = {{"version", FPSCLIENT_VERSION}};
    output.Print(std::string("fpsclient ") + FPSCLIENT_VERSION + "\n");
    return 0;
  }
  if (words->empty()) return output.Usage("no command given");
  if (words->front() == "help") {
    // A second reader, since the first stopped at the word "help": shared options may follow it,
    // as in `fpsclient help --json api`.
    FlagReader helpFlags = CommandFlags("", output.usage, options);
    const auto named = helpFlags.Read(Args(words->begin() + 1, words->end()));
    if (!named) return helpFlags.exitCode();
    if (named->size() > 1) return output.Usage("help names one command");
    if (named->empty()) return ProgramHelp(output);
    const Command* command = Find(named->front());
    if (!command) return output.Usage("unknown command \"" + named->front() + "\"");
    output.program = std::string("fpsclient ") + command->name;
    output.usage = command->usage();
    return output.Help();
  }
  const Command* command = Find(words->front());
  if (!command) return output.Usage("unknown command \"" + words->front() + "\"");
  output.program = std::string("fpsclient ") + command->name;
  output.usage = command->usage();
  return command->run(Args(words->begin() + 1, words->end()), options);
}

}  // namespace

void Output::Print(const std::string& text) const {
  if (json) return;
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// In text mode each call prints its message, but only the first kind and message are kept for the
// envelope, so a follow-up failure cannot hide the cause.
int Output::Fail(const std::string& kind, const std::string& message) {
  if (!error_) error_.emplace(kind, message);
  if (!json) std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
  return 1;
}

int Output::Usage(const std::string& why) {
  if (!error_) error_.emplace("usage", why);
  if (!json) std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), why.c_str(), usage.c_str());
  return 2;
}

int Output::Help() {
  result = {{"usage", usage}};
  Print(usage);
  return 0;
}

// The exit code alone decides whether there is an "error" member: a failure recorded by a command
// that still returns 0 does not show.
std::string Output::Envelope(int exitCode) const {
  Json doc = {{"ok", exitCode == 0}, {"exitCode", exitCode}, {"log", log}, {"result", result}};
  if (exitCode != 0) {
    // A command that ended badly without saying why still says how it ended.
    const auto& [kind, message] =
        error_ ? *error_
               : std::pair<std::string, std::string>(exitCode == 2 ? "usage" : "failed",
                                                     program + " failed");
    doc["error"] = {{"kind", kind}, {"message", message}};
  }
  return Dumped(doc);
}

Output& Out(const CommonOptions& options) {
  static Output text;
  return options.output ? *options.output : text;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> table = {
      {"demo",
       {{"demo [FOLDER]", "play the game's flows against a local backend"}},
       DemoCommand,
       DemoUsage,
       kConfig | kResources},
      {"run",
       {{"run [--local-backend] SCENARIO.json",
         "drive the screens by name and check what they show (a folder: its files in order)"}},
       RunCommand,
       RunUsage,
       kEngine},
      {"api",
       {{"api ENDPOINT [member=value ...]", "send one request to the operator's API"}},
       ApiCommand,
       ApiUsage,
       kEngine},
      {"account",
       {{"account init", "ask the login server for the address and game version"},
        {"account signin NAME PASSWORD [OP ...]",
         "sign in on the login server, then run data-store OPs"}},
       AccountCommand,
       AccountUsage,
       kEngine},
      {"view",
       {{"view [--demo] [--port P] [--scene S]", "a live page of the screens on 127.0.0.1"}},
       ViewCommand,
       ViewUsage,
       kEngine},
      {"swarm",
       {{"swarm SCENARIO.json --players N", "many players play the scenario at once; a report"},
        {"swarm merge REPORT.json...", "add the reports of a swarm's shards"}},
       SwarmCommand,
       SwarmUsage,
       kEngine},
      {"json",
       {{"json", "read JSON on standard input, write it back compact"}},
       JsonCommand,
       JsonUsage,
       0},
      {"backend",
       {{"backend [--port P] [--db FILE] [--create]", "run the local backend on loopback"},
        {"backend credit PHONE RUPEES", "credit a wallet of the local backend (development)"},
        {"backend player NAME PASSWORD [NICK]", "add a login-server player to the local backend"},
        {"backend reply-ticket ID TEXT", "answer a support ticket as the staff"},
        {"backend ban|unban|activate NAME", "ban, unban or activate a login-server account"}},
       BackendCommand,
       BackendUsage,
       kConfig | kData},
  };
  return table;
}

std::string ProgramUsage() {
  std::string usage =
      "usage: fpsclient COMMAND [options]\n"
      "       fpsclient help [COMMAND]\n"
      "       fpsclient --version\n\ncommands:\n";
  for (const Command& command : Commands()) {
    for (auto& [words, what] : command.synopsis) {
      std::string line = std::string("  ") + words;
      // Pads to column 36, or two past a longer synopsis. "  json" is 6 long and grows to 36; "
      // account signin NAME PASSWORD [OP ...]" is 39 long, so its description starts at 41.
      const std::size_t end = std::max(line.size() + 2, kSynopsisWidth + 2);
      line.resize(end, ' ');
      usage += line + what + "\n";
    }
  }
  return usage + kOptions;
}

// An empty command is Dispatch's own use: no row is looked up and nothing is refused yet. The
// reader is handed the addresses of the fields in `options`, so `options` has to outlive the
// reading.
FlagReader CommandFlags(const std::string& command, const std::string& usage,
                        CommonOptions& options) {
  Output& output = Out(options);
  if (!command.empty()) output.program = "fpsclient " + command;
  output.usage = usage;
  FlagReader flags(output);
  flags.Value("--config", &options.configFile)
      .Value("--data", &options.dataDir)
      .Value("--resources", &options.resourcesDir)
      .Switch("--json", &options.json);
  const Command* row = command.empty() ? nullptr : Find(command);
  if (!row) return flags;
  const std::pair<unsigned, const char*> shared[] = {
      {kConfig, "--config"}, {kData, "--data"}, {kResources, "--resources"}};
  // Taken before this reader has read anything, so a set field here was given before the command's
  // name.
  const bool given[] = {!options.configFile.empty(), !options.dataDir.empty(),
                        !options.resourcesDir.empty()};
  for (std::size_t i = 0; i < std::size(shared); ++i) {
    const auto& [bit, flag] = shared[i];
    // The demo's row holds kConfig | kResources, 1 | 4 = 5; kData is 2 and 5 & 2 is 0, so --data
    // is refused. Refuse covers the words still to be read, FailWith a value already given.
    if (row->shared & bit) continue;
    const std::string why = std::string("fpsclient ") + command + " does not use it";
    flags.Refuse(flag, why);
    if (given[i]) flags.FailWith(std::string(flag) + ": " + why);
  }
  return flags;
}

int RunProgram(const Args& args) {
  Output output;
  // Looked up ahead of the real parsing, so that a usage error found by Dispatch also comes out as
  // an envelope.
  output.json = AsksForJson(args);
  output.usage = ProgramUsage();
  CommonOptions options;
  options.output = &output;
  const int exitCode = Dispatch(args, options, output);
  if (output.json) std::printf("%s\n", output.Envelope(exitCode).c_str());
  return exitCode;
}

}  // namespace fpsclient
