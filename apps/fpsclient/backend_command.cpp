// fpsclient backend: runs the local backend on loopback until SIGINT or SIGTERM, adds a
// login-server player, answers a support ticket, bans, unbans or activates an account, or credits
// a wallet of its database. A database file that is not there is refused unless --create says to
// make it; the server makes its default one (backend.db in the working folder, or in --data DIR)
// by itself, so that a first `fpsclient backend` just starts.

#include <pthread.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>

#include "backend/local_backend.h"
#include "commands.h"
#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/engine/deployment_settings.h"

namespace fpsclient {

namespace {

constexpr const char* kUsage =
    "usage: fpsclient backend [--port P] [--db FILE] [--create] [--config FILE] [--data DIR]\n"
    "                         [--latency 150ms] [--bandwidth 1mbit] [--tls]\n"
    "       fpsclient backend credit PHONE RUPEES [--db FILE] [--create] [--data DIR]\n"
    "       fpsclient backend player NAME PASSWORD [NICK] [--db FILE] [--create] [--data DIR]\n"
    "       fpsclient backend reply-ticket ID TEXT [--db FILE] [--create] [--data DIR]\n"
    "       fpsclient backend ban|unban|activate NAME [--db FILE] [--create] [--data DIR]\n"
    "  the database is --db FILE, else backend.db in --data DIR, else ./backend.db; one that is\n"
    "  not there is refused unless --create is given (the server makes ./backend.db by itself)\n"
    "  --port, --config: the server only; with --json the server's envelope comes when it stops\n"
    "  --latency, --bandwidth: the server behind a link of that round trip and speed\n"
    "  --tls: https, with a certificate made for the run, written beside the database\n";

std::string RandomKey(std::size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
  std::string key;
  for (std::size_t i = 0; i < length; ++i)
    key.push_back(kAlphabet[crypto::RandomIndex(62)]);
  return key;
}

// A whole number within [low, high], or nothing.
bool ParseNumber(const std::string& text, long low, long high, long* out) {
  try {
    std::size_t used = 0;
    long value = std::stol(text, &used);
    if (used != text.size() || value < low || value > high) return false;
    *out = value;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The backend's console: the terminal, or the envelope's log under --json (the server's threads
// write it too, so the lines are kept under a lock).
class Console {
 public:
  explicit Console(Output& out) : out_(out) {}
  void Line(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (out_.json) {
      out_.log.push_back({{"level", "normal"}, {"text", text}});
      return;
    }
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& text) { Line(text); };
  }

 private:
  Output& out_;
  std::mutex mutex_;
};

// A secret missing from the settings is made up for this run and shown once, so a developer can
// put the same value into the client's settings.
std::string SecretOrNew(Console& console, const std::string& value, std::size_t length,
                        const char* name, const char* variable) {
  if (!value.empty()) return value;
  std::string made = RandomKey(length);
  console.Line(std::string("no ") + name + " in the deployment settings; using " + made +
               " for this run (set it in the settings or " + variable + ")");
  return made;
}

int Run(backend::Options options, const CommonOptions& common, Console& console) {
  Output& out = Out(common);
  auto settings = engine::DeploymentSettings::Load(common.configFile);
  if (!settings) {
    return out.Usage((common.configFile.empty() ? "" : "--config: ") + settings.error().message);
  }
  options.apiKey = SecretOrNew(console, settings->apiKey, 8, "apiKey", "FPSCLIENT_APIKEY");
  options.loginSecretKey = SecretOrNew(console, settings->loginServer.secretKey, 32,
                                       "loginServer.secretKey", "FPSCLIENT_LOGINSERVER_SECRETKEY");
  options.scripts = settings->loginServer.scripts;
  options.newVersionURL = settings->webSiteURL;
  options.log = console.Sink();

  // Blocked before the server's threads start, so they inherit the mask and only sigwait sees
  // the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer must not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  const std::string db = options.dbPath;
  backend::LocalBackend server(options);
  if (auto started = server.Start(); !started) return out.Fail("failed", started.error().message);
  // Under --json standard output is the envelope's alone; the addresses are wanted while it runs.
  const auto announce = [&](const std::string& line) {
    console.Line(line);
    if (out.json) std::fprintf(stderr, "%s\n", line.c_str());
  };
  if (options.tls) {
    announce("certificate:  " + options.certificateFile +
             " (the client's caFile in the settings, or FPSCLIENT_CAFILE)");
  }
  announce("REST API:     " + server.ApiBaseURL());
  announce("login server: " + server.LoginHostPath());
  announce("press Ctrl-C to stop");
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  out.result = {
      {"apiBaseURL", server.ApiBaseURL()}, {"loginServer", server.LoginHostPath()}, {"db", db}};
  if (options.tls) out.result["caFile"] = options.certificateFile;
  return 0;
}

}  // namespace

std::string BackendUsage() {
  return kUsage;
}

int BackendCommand(const Args& args, CommonOptions options) {
  std::string port, db, latency, bandwidth;
  bool create = false, tls = false;
  FlagReader flags = CommandFlags("backend", kUsage, options);
  flags.Value("--port", &port).Value("--db", &db).Switch("--create", &create);
  flags.Value("--latency", &latency).Value("--bandwidth", &bandwidth).Switch("--tls", &tls);
  const auto read = flags.Read(args);
  if (!read) return flags.exitCode();
  Output& out = Out(options);
  const Args& words = *read;
  const bool server = words.empty();
  if (!server) {
    // What only the server uses is refused by the commands on its database.
    const std::pair<const char*, bool> serverOnly[] = {{"--port", !port.empty()},
                                                       {"--config", !options.configFile.empty()},
                                                       {"--latency", !latency.empty()},
                                                       {"--bandwidth", !bandwidth.empty()},
                                                       {"--tls", tls}};
    for (auto& [flag, given] : serverOnly) {
      if (given) {
        return out.Usage(std::string(flag) + ": fpsclient backend " + words[0] +
                         " does not use it");
      }
    }
  }
  backend::Options settings;
  const bool named = !db.empty();
  settings.dbPath = named                     ? db
                    : options.dataDir.empty() ? "backend.db"
                                              : options.dataDir + "/backend.db";
  if (!port.empty()) {
    long number = 0;
    if (!ParseNumber(port, 0, 65535, &number)) {
      return out.Usage("--port: \"" + port + "\" is not a port number (0 to 65535)");
    }
    settings.port = static_cast<int>(number);
  }
  if (!latency.empty()) {
    auto delay = backend::ParseDelay(latency);
    if (!delay) return out.Usage("--latency: " + delay.error().message);
    settings.latency = *delay;
  }
  if (!bandwidth.empty()) {
    auto bits = backend::ParseBandwidth(bandwidth);
    if (!bits) return out.Usage("--bandwidth: " + bits.error().message);
    settings.bandwidth = *bits;
  }
  settings.tls = tls;
  settings.certificateFile = settings.dbPath + ".certificate.pem";

  long number = 0;
  std::function<backend::Result<void>(backend::LocalBackend&)> act;
  if (server) {
  } else if (words[0] == "credit") {
    if (words.size() != 3) return out.Usage("credit takes PHONE RUPEES");
    if (!ParseNumber(words[2], 1, INT32_MAX, &number)) {
      return out.Usage("credit: \"" + words[2] + "\" is not a whole number of rupees above 0");
    }
    act = [&](backend::LocalBackend& s) {
      return s.CreditWallet(words[1], static_cast<int>(number));
    };
  } else if (words[0] == "player") {
    if (words.size() != 3 && words.size() != 4)
      return out.Usage("player takes NAME PASSWORD [NICK]");
    act = [&](backend::LocalBackend& s) {
      return s.AddPlayer(words[1], words.size() == 4 ? words[3] : words[1], words[2], 100);
    };
  } else if (words[0] == "reply-ticket") {
    if (words.size() != 3) return out.Usage("reply-ticket takes ID TEXT");
    if (!ParseNumber(words[1], 1, INT32_MAX, &number)) {
      return out.Usage("reply-ticket: \"" + words[1] + "\" is not a ticket number");
    }
    act = [&](backend::LocalBackend& s) {
      return s.ReplyToTicket(static_cast<int>(number), words[2]);
    };
  } else if (words[0] == "ban" || words[0] == "unban" || words[0] == "activate") {
    if (words.size() != 2) return out.Usage(words[0] + " takes NAME");
    act = [&](backend::LocalBackend& s) {
      return words[0] == "activate" ? s.ActivatePlayer(words[1])
                                    : s.SetBanned(words[1], words[0] == "ban");
    };
  } else {
    return out.Usage("unknown subcommand \"" + words[0] + "\"");
  }

  // A typing slip in a database's name would otherwise be a new, empty database.
  std::error_code error;
  if (!create && !(server && !named) && !std::filesystem::exists(settings.dbPath, error)) {
    return out.Usage((named ? "--db: " : "") + settings.dbPath +
                     " is not there (--create makes a new database)");
  }
  Console console(out);
  if (server) return Run(std::move(settings), options, console);
  settings.log = console.Sink();
  backend::LocalBackend store(settings);
  backend::Result<void> done = act(store);
  out.result = {{"db", settings.dbPath}};
  if (done) return 0;
  return out.Fail("failed", words[0] + ": " + done.error().message);
}

}  // namespace fpsclient
