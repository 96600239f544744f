// fpsclient backend: runs the local backend on loopback until SIGINT or SIGTERM, adds a
// login-server player, answers a support ticket, bans, unbans or activates an account, or credits
// a wallet of its database.

#include <pthread.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "backend/local_backend.h"
#include "commands.h"
#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/engine/deployment_settings.h"

namespace fpsclient {

namespace {

constexpr const char* kUsage =
    "usage: fpsclient backend [--port P] [--db FILE] [--latency 150ms] [--bandwidth 1mbit] "
    "[--tls]\n"
    "       fpsclient backend credit PHONE RUPEES [--db FILE]\n"
    "       fpsclient backend player NAME PASSWORD [NICK] [--db FILE]\n"
    "       fpsclient backend reply-ticket ID TEXT [--db FILE]\n"
    "       fpsclient backend ban|unban|activate NAME [--db FILE]\n";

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

void Line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// A secret missing from the settings is made up for this run and shown once, so a developer can
// put the same value into the client's settings.
std::string SecretOrNew(const std::string& value, std::size_t length, const char* name,
                        const char* variable) {
  if (!value.empty()) return value;
  std::string made = RandomKey(length);
  Line(std::string("no ") + name + " in the deployment settings; using " + made +
       " for this run (set it in the settings or " + variable + ")");
  return made;
}

int Run(backend::Options options, const CommonOptions& common) {
  auto settings = engine::DeploymentSettings::Load(common.configFile);
  if (!settings) {
    std::fprintf(stderr, "fpsclient backend: %s\n", settings.error().message.c_str());
    return 1;
  }
  options.apiKey = SecretOrNew(settings->apiKey, 8, "apiKey", "FPSCLIENT_APIKEY");
  options.loginSecretKey = SecretOrNew(settings->loginServer.secretKey, 32, "loginServer.secretKey",
                                       "FPSCLIENT_LOGINSERVER_SECRETKEY");
  options.scripts = settings->loginServer.scripts;
  options.newVersionURL = settings->webSiteURL;
  options.log = Line;

  // Blocked before the server's threads start, so they inherit the mask and only sigwait sees
  // the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer must not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  backend::LocalBackend server(options);
  if (auto started = server.Start(); !started) {
    std::fprintf(stderr, "fpsclient backend: %s\n", started.error().message.c_str());
    return 1;
  }
  if (options.tls) {
    Line("certificate:  " + options.certificateFile +
         " (the client's caFile in the settings, or FPSCLIENT_CAFILE)");
  }
  Line("REST API:     " + server.ApiBaseURL());
  Line("login server: " + server.LoginHostPath());
  Line("press Ctrl-C to stop");
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  return 0;
}

}  // namespace

int BackendCommand(const Args& args, CommonOptions options) {
  std::string port, db, latency, bandwidth;
  bool tls = false;
  FlagReader flags = CommandFlags("backend", kUsage, options);
  flags.Value("--port", &port).Value("--db", &db).Value("--latency", &latency);
  flags.Value("--bandwidth", &bandwidth).Switch("--tls", &tls);
  const auto read = flags.Read(args);
  if (!read) return flags.exitCode();
  const Args& words = *read;
  backend::Options settings;
  settings.dbPath = !db.empty()               ? db
                    : options.dataDir.empty() ? "backend.db"
                                              : options.dataDir + "/backend.db";
  if (!port.empty()) {
    long number = 0;
    if (!ParseNumber(port, 0, 65535, &number)) {
      std::fprintf(stderr, "fpsclient backend: bad port '%s'\n", port.c_str());
      return 2;
    }
    settings.port = static_cast<int>(number);
  }
  if (!latency.empty()) {
    auto delay = backend::ParseDelay(latency);
    if (!delay) {
      std::fprintf(stderr, "fpsclient backend: --latency: %s\n", delay.error().message.c_str());
      return 2;
    }
    settings.latency = *delay;
  }
  if (!bandwidth.empty()) {
    auto bits = backend::ParseBandwidth(bandwidth);
    if (!bits) {
      std::fprintf(stderr, "fpsclient backend: --bandwidth: %s\n", bits.error().message.c_str());
      return 2;
    }
    settings.bandwidth = *bits;
  }
  settings.tls = tls;
  settings.certificateFile = settings.dbPath + ".certificate.pem";
  if (words.empty()) return Run(std::move(settings), options);
  settings.log = Line;
  backend::LocalBackend store(settings);
  backend::Result<void> done;
  long number = 0;
  if (words.size() == 3 && words[0] == "credit" && ParseNumber(words[2], 1, INT32_MAX, &number)) {
    done = store.CreditWallet(words[1], static_cast<int>(number));
  } else if ((words.size() == 3 || words.size() == 4) && words[0] == "player") {
    const std::string nick = words.size() == 4 ? words[3] : words[1];
    done = store.AddPlayer(words[1], nick, words[2], 100);
  } else if (words.size() == 3 && words[0] == "reply-ticket" &&
             ParseNumber(words[1], 1, INT32_MAX, &number)) {
    done = store.ReplyToTicket(static_cast<int>(number), words[2]);
  } else if (words.size() == 2 && (words[0] == "ban" || words[0] == "unban")) {
    done = store.SetBanned(words[1], words[0] == "ban");
  } else if (words.size() == 2 && words[0] == "activate") {
    done = store.ActivatePlayer(words[1]);
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (done) return 0;
  std::fprintf(stderr, "fpsclient backend %s: %s\n", words[0].c_str(),
               done.error().message.c_str());
  return 1;
}

}  // namespace fpsclient
