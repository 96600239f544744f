// fpsclient view: the client on the real clock, with a live page of its screens on 127.0.0.1.
// The page draws the engine's snapshot and sends taps, typing and the device's orientation back
// as the scenario steps of the same kinds, run by the scenario runner between two frames. With
// --demo the servers are a local backend of the program's own, whose console lines (the one-time
// codes among them: they stand in for the text message) join the client's log on the page.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>

#include "client_setup.h"
#include "commands.h"
#include "embedded_backend.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/engine/snapshot.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/scenario/scenario.h"
#include "fpsclient/scenes/scenes.h"
#include "view_server.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;

constexpr const char* kUsage =
    "usage: fpsclient view [--demo] [--port P] [--scene NAME|INDEX] [--config FILE] [--data DIR]\n"
    "                      [--resources DIR] [--json]\n"
    "  serves a live page of the screens on 127.0.0.1 (a free port when none is given) until\n"
    "  SIGINT or SIGTERM; under --json the address goes to standard error and the envelope\n"
    "  ({\"address\"}, the page's last log lines) to standard output when it stops\n"
    "  --demo: the servers are a local backend of the program's own; a registered player gets a\n"
    "  deposit of Rs. 500 to play with\n"
    "  --scene: the first scene, by name or build index: Start (0), MainMenu (1), TutorialMode,\n"
    "  TrainSelectionPage, Login, Lobby, Match, AdminPanel, ClanMenu\n";

// Log lines the page keeps; older ones scroll away.
constexpr std::size_t kLogLines = 400;
constexpr int kDemoDeposit = 500;
constexpr auto kPublishEvery = std::chrono::milliseconds(100);

std::atomic<bool> g_stop{false};

void OnSignal(int) {
  g_stop = true;
}

const char* ScreenOrientationName(engine::ScreenOrientation o) {
  switch (o) {
    case engine::ScreenOrientation::Portrait:
      return "Portrait";
    case engine::ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case engine::ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case engine::ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
    default:
      return "AutoRotation";
  }
}

const char* DeviceOrientationName(engine::DeviceOrientation o) {
  for (const char* name : {"Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight",
                           "FaceUp", "FaceDown"}) {
    if (engine::DeviceOrientationFromName(name) == o) return name;
  }
  return "Unknown";
}

// The screen shows landscape when the game locks it so, or lets it turn with a device held
// sideways.
bool Landscape() {
  using S = engine::ScreenOrientation;
  using D = engine::DeviceOrientation;
  const S screen = engine::Screen::orientation();
  if (screen == S::LandscapeLeft || screen == S::LandscapeRight) return true;
  const D device = engine::Input::deviceOrientation();
  return screen == S::AutoRotation && (device == D::LandscapeLeft || device == D::LandscapeRight);
}

// The objects an action names, which must exist for it to be taken.
std::vector<std::string> Named(const ScenarioStep& step) {
  if (auto* tap = std::get_if<steps::Tap>(&step)) return {tap->object};
  std::vector<std::string> names;
  if (auto* type = std::get_if<steps::Type>(&step)) {
    for (auto& [field, text] : type->fields)
      names.push_back(field);
  }
  return names;
}

// The log as the page shows it: the client's lines and the backend's, in the order they came.
class PageLog {
 public:
  // Any thread.
  void Backend(const std::string& line) {
    std::lock_guard lock(mutex_);
    backendLines_.push_back(line);
  }
  // Engine thread: the new lines of both; the backend's lines are handed to `seen` first.
  void Collect(const ScenarioRunner& runner, const std::function<void(const std::string&)>& seen) {
    const auto& client = runner.logged();
    for (; clientSeen_ < client.size(); ++clientSeen_) {
      Add("client", engine::LogLevelName(client[clientSeen_].level), client[clientSeen_].text);
    }
    std::deque<std::string> lines;
    {
      std::lock_guard lock(mutex_);
      lines.swap(backendLines_);
    }
    for (auto& line : lines) {
      Add("backend", engine::LogLevelName(engine::LogLevel::Normal), line);
      if (seen) seen(line);
    }
  }
  void Add(const char* from, const char* level, const std::string& text) {
    lines_.push_back({{"from", from}, {"level", level}, {"text", text}});
    if (lines_.size() > kLogLines) lines_.pop_front();
  }
  Json lines() const { return Json(lines_); }

 private:
  std::mutex mutex_;
  std::deque<std::string> backendLines_;
  std::size_t clientSeen_ = 0;
  std::deque<Json> lines_;
};

// The demo's welcome: a player the backend has just registered gets a deposit, so the lobby,
// the withdrawal and a match can be tried at once.
void DepositForNewPlayer(EmbeddedBackend& backend, PageLog& log, const std::string& line) {
  const std::string mark = " registered for ";
  const std::size_t at = line.find(mark);
  if (line.rfind("api verifyOTP: user ", 0) != 0 || at == std::string::npos) return;
  const std::string phone = line.substr(at + mark.size());
  if (auto credited = backend.server().CreditWallet(phone, kDemoDeposit); credited) {
    log.Add("backend", "normal",
            "demo: a deposit of Rs. " + std::to_string(kDemoDeposit) + " for " + phone +
                "; sign in to see it");
  } else {
    log.Add("backend", "warning",
            "demo: no deposit for " + phone + ": " + credited.error().message);
  }
}

std::optional<ScenarioStep> SceneStep(const std::string& scene, Output& out) {
  const bool index = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
  auto step = ParseStep(index && scene.size() < 9 ? Json{{"load", std::stoi(scene)}}
                                                  : Json{{"load", scene}});
  if (!step) {
    out.Usage("--scene: " + step.error().message);
    return std::nullopt;
  }
  return std::move(*step);
}

}  // namespace

std::string ViewUsage() {
  return kUsage;
}

int ViewCommand(const Args& args, CommonOptions options) {
  bool demo = false;
  std::string port = "0", scene = "0";
  FlagReader flags = CommandFlags("view", kUsage, options);
  flags.Switch("--demo", &demo).Value("--port", &port).Value("--scene", &scene);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  const bool portOk = !port.empty() && port.size() <= 5 &&
                      port.find_first_not_of("0123456789") == std::string::npos &&
                      std::stoi(port) <= 65535;
  Output& out = Out(options);
  if (!words->empty()) return out.Usage("unexpected word \"" + words->front() + "\"");
  if (!portOk) return out.Usage("--port: \"" + port + "\" is not a port number (0 to 65535)");
  const auto load = SceneStep(scene, out);
  if (!load) return 2;
  auto deployment = LoadDeployment(options);
  if (!deployment) return 2;
  // The page's files are installed beside the settings assets.
  const std::string page = engine::InstalledDataFolder() + "/view";
  if (std::error_code ec; !std::filesystem::is_directory(page, ec)) {
    return out.Fail("io", "the page's folder " + page + " is not there");
  }

  PageLog log;
  std::optional<engine::TempFolder> folder;
  std::optional<EmbeddedBackend> backend;
  if (demo) {
    folder.emplace("fpsclient-view-");
    backend.emplace(
        folder->path(), [&log](const std::string& line) { log.Backend(line); }, *deployment);
    if (auto started = backend->Start(); !started) {
      return out.Fail("failed", "the local backend did not start: " + started.error().message);
    }
    backend->PointAt(*deployment);
    // A phone with nothing stored, as in the demo.
    if (options.dataDir.empty()) options.dataDir = folder->path() + "/data";
  }
  auto engine = MakeEngine(options, *deployment, /*simulatedClock=*/false);
  if (!engine) return 2;
  engine->SetBuildList(GameScenes());
  ScenarioRunner runner(*engine);

  if (auto result = runner.Run(*load); result.stopped) {
    return out.Usage("--scene: " + result.failures.front());
  }
  ViewServer server(page, engine::InstalledDataFolder() + "/resources/pictures");
  if (auto started = server.Start(std::stoi(port)); !started) {
    return out.Fail("failed", started.error().message);
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A browser may close a connection while an answer is being written to it.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  // Under --json standard output is the envelope's alone; the address is wanted while it runs.
  std::fprintf(out.json ? stderr : stdout, "fpsclient view: open %s (Ctrl-C stops)\n",
               address.c_str());
  std::fflush(out.json ? stderr : stdout);
  const auto run = [&](const ScenarioStep& step) -> ViewServer::Answer {
    for (auto& name : Named(step)) {
      if (!runner.Resolve(name)) return {404, "no object " + ViewServer::Quoted(name)};
    }
    const StepResult result = runner.Run(step);
    if (result.stopped) return {409, result.failures.front()};
    return {};
  };
  const auto seen = [&](const std::string& line) {
    if (backend) DepositForNewPlayer(*backend, log, line);
  };
  auto published = std::chrono::steady_clock::now() - kPublishEvery;
  while (!g_stop) {
    const bool acted = server.RunPending(run) > 0;
    engine->WaitForNextFrame();
    engine->Frame();
    log.Collect(runner, seen);
    // The page sees an action's outcome in the frame that handled it, and the rest a few times
    // a second, which is as often as a person looks.
    const auto now = std::chrono::steady_clock::now();
    if (!acted && now - published < kPublishEvery) continue;
    published = now;
    const Json state = {{"screen", engine::Snapshot(*engine)},
                        {"orientation",
                         {{"screen", ScreenOrientationName(engine::Screen::orientation())},
                          {"device", DeviceOrientationName(engine::Input::deviceOrientation())},
                          {"landscape", Landscape()}}},
                        {"log", log.lines()}};
    server.Publish(state.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  out.Print("fpsclient view: stopped\n");
  out.log = log.lines();
  out.result = {{"address", address}};
  return 0;
}

}  // namespace fpsclient
