// fpsclient: the game's client run headless, and its development tools.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "commands.h"

namespace {

constexpr const char* kUsage =
    "usage: fpsclient COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  demo                              play the game's flows against a local backend\n"
    "  run SCENARIO.json                 drive the screens by name and check what they show\n"
    "  api ENDPOINT [member=value ...]   send one request to the operator's API\n"
    "  account init                      ask the login server for the address and game version\n"
    "  account signin NAME PASSWORD [OP ...]  sign in on the login server, then run data-store "
    "OPs\n"
    "  json                              read JSON on standard input, write it back compact\n"
    "  backend [--port P] [--db FILE]    run the local backend on loopback\n"
    "  backend credit PHONE RUPEES       credit a wallet of the local backend (development)\n"
    "  backend player NAME PASSWORD      add a login-server player to the local backend\n"
    "\n"
    "options for every command:\n"
    "  --config FILE     deployment settings (JSON); FPSCLIENT_<NAME> variables override them\n"
    "  --data DIR        persistent data folder\n"
    "  --resources DIR   the game's settings assets\n"
    "  --json            print one JSON document instead of text\n";

using Command = int (*)(const Args&, const CommonOptions&);

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, Command> commands = {
      {"demo", DemoCommand},       {"run", RunCommand},   {"api", ApiCommand},
      {"account", AccountCommand}, {"json", JsonCommand}, {"backend", BackendCommand}};

  CommonOptions options;
  Args words;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fpsclient: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      out = argv[++i];
    };
    if (a == "--config") {
      value(options.configFile);
    } else if (a == "--data") {
      value(options.dataDir);
    } else if (a == "--resources") {
      value(options.resourcesDir);
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      words.push_back(std::move(a));
    }
  }
  if (words.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  auto it = commands.find(words.front());
  if (it == commands.end()) {
    std::fprintf(stderr, "fpsclient: unknown command '%s'\n\n%s", words.front().c_str(), kUsage);
    return 2;
  }
  words.erase(words.begin());
  return it->second(words, options);
}
