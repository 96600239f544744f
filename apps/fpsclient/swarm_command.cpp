// fpsclient swarm SCENARIO.json --players N: the real client many times over, each player in its
// own game with its own data folder and identity, against the configured servers or a local
// backend seeded for all of them; at the end the swarm's report. fpsclient swarm merge: shards'
// reports added into the report of the whole swarm. Exit 0 only when no player failed.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "client_setup.h"
#include "commands.h"
#include "embedded_backend.h"
#include "fpsclient/platform/engine/atomic_file.h"
#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/swarm/swarm.h"
#include "fpsclient/swarm/swarm_report.h"
#include "scenario_backend.h"
#include "scenario_given.h"
#include "swarm_progress.h"
#include "swarm_seed.h"
#include "swarm_shard.h"

namespace fpsclient {

namespace {

// Printed for flag errors and returned by SwarmUsage. The limits and defaults are written out here
// in words, so a change to the parsing below needs a change here too.
constexpr const char* kUsage =
    "usage: fpsclient swarm SCENARIO.json --players N [--ramp SECONDS] [--threads T]\n"
    "                       [--duration SECONDS] [--shard I/N] [--local-backend] [--html FILE]\n"
    "                       [--config FILE] [--data DIR] [--resources DIR] [--json]\n"
    "       fpsclient swarm merge REPORT.json... [--html FILE] [--json]\n"
    "  N players play the scenario at once, each in a game of its own with its own data folder\n"
    "  (DIR/player-INDEX; without --data a fresh folder for the run); every {player} of the\n"
    "  scenario is the player's index, {player:9} the index in 9 digits\n"
    "  --ramp: the players start evenly over that many seconds (default 0: all at once)\n"
    "  --threads: the threads the players are spread over (default one per processor)\n"
    "  --duration: players play again until that many seconds have passed (default: once)\n"
    "  --shard I/N: this process plays the players p with p % N == I; without it a job runner's\n"
    "  JOB_COMPLETION_INDEX is the index and the deployment setting swarmShards the count\n"
    "  --local-backend: a local backend of the run's own, seeded with every player's \"given\"\n"
    "  --html FILE: the report as a page of its own, with the latency histograms and the rate\n"
    "  the progress goes to standard error, the report to standard output (--json: the result);\n"
    "  merge adds the reports of a swarm's shards, each shard once\n";

// A swarm beyond these is a slip in the words, not a plan.
constexpr std::uint64_t kMostPlayers = 1000000;
constexpr unsigned kMostThreads = 1024;
// That is 604800 seconds; the messages in Play call it "a week" in words, so both change together.
constexpr double kLongestSeconds = 7 * 24 * 3600;

// A number of seconds from 0 (or above 0) to a week, or nothing.
std::optional<double> ReadSeconds(const std::string& text, bool zeroTaken) {
  // Only digits and dots get through, which keeps out what strtod would otherwise take: signs,
  // leading spaces, exponents, hex, "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return {};
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.2.3" leaves ".3" and a lone "."
  // leaves itself, and both are refused here. A digit string too long for a double becomes
  // infinity and is refused as well.
  if (*end != '\0' || !std::isfinite(value) || value > kLongestSeconds) return {};
  // "0" passes for --ramp, where all start at once, but not for --duration, which has to be above
  // 0.
  if (value < 0 || (value == 0 && !zeroTaken)) return {};
  return value;
}

// Whether a file can be written at the path later: its folder is there. The swarm may run an
// hour; a slip in the page's path is told before it starts.
std::optional<std::string> UnwritableFile(const std::string& path) {
  // The error_code overloads report a path that cannot be examined as not being a folder, instead
  // of throwing.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (std::filesystem::is_directory(path, error)) return path + " is a folder";
  // A bare name such as "report.html" has an empty parent, meaning the current folder, so it is
  // accepted without a check. Only folders are looked at here; a write that still fails is
  // reported by Finish.
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    return "the folder " + folder.string() + " is not there";
  }
  return std::nullopt;
}

// The text is kept in the log in both modes; with --json nothing goes to standard error.
void Note(Output& out, const std::string& text) {
  out.log.push_back({{"level", "normal"}, {"text", text}});
  if (!out.json) std::fprintf(stderr, "%s\n", text.c_str());
}

// The report as the command ends with it: the text on standard output or the envelope's result,
// the page when asked for; exit 0 only when no player failed.
int Finish(Output& out, const swarm::SwarmReport& report, const std::string& html) {
  // The report is put out before the page is written, so a failing --html does not cost the caller
  // the result.
  if (out.json) {
    out.result = swarm::ToJson(report);
  } else {
    swarm::PrintReport(stdout, report);
    std::fflush(stdout);
  }
  int exitCode = 0;
  if (!html.empty()) {
    // A failed write does not return: the failed plays below are still looked at, and their exit
    // code then replaces this one.
    if (auto written = engine::WriteFileAtomically(html, swarm::ReportPage(report)); !written) {
      exitCode = out.Fail("io", "--html: " + written.error().message);
    }
  }
  // With 3 failures in 200 plays the reason begins "3 of 200 plays failed", followed by the
  // player, step and message of the first recorded failure when there is one.
  if (report.failed > 0) {
    std::string why =
        std::to_string(report.failed) + " of " + std::to_string(report.started) + " plays failed";
    if (!report.failures.empty()) {
      const swarm::PlayerFailure& first = report.failures.front();
      why += "; the first, player " + std::to_string(first.player) + " at step " +
             std::to_string(first.step) + ": " + first.message;
    }
    exitCode = out.Fail("failed", why);
  }
  return exitCode;
}

int Merge(const Args& files, const std::string& html, Output& out) {
  if (files.empty()) return out.Usage("merge needs the shards' report files");
  auto merged = swarm::MergeReportFiles(files);
  if (!merged) return out.Usage(merged.error().message);
  // A shard left out is a swarm measured in part: said, not refused, as a shard may have died.
  std::uint64_t count = 0;
  // The total comes from the first shard's label, the part after the slash: "2/8" gives 8. Without
  // labels the count stays 0 and the warning below cannot appear.
  if (!merged->shards.empty()) {
    const std::string& first = merged->shards.front();
    ReadWholeNumber(first.substr(first.find('/') + 1), 1, UINT64_MAX, &count);
  }
  // With 5 labels of a swarm of 8, the warning says the reports hold 5 of 8 shards. The merge
  // still finishes, and its exit code depends on the failed plays and the page, not on the gap.
  if (count > merged->shards.size()) {
    const std::string text = "fpsclient swarm merge: the reports hold " +
                             std::to_string(merged->shards.size()) + " of the swarm's " +
                             std::to_string(count) + " shards";
    out.log.push_back({{"level", "warning"}, {"text", text}});
    if (!out.json) std::fprintf(stderr, "%s\n", text.c_str());
  }
  return Finish(out, *merged, html);
}

// The flags' values as typed, where empty stands for not given. Play turns them into numbers; the
// merge branch only needs to know which were used.
struct SwarmWords {
  std::string players, ramp, threads, duration, shard, html;
  bool localBackend = false;
};

// Checks run from cheap to costly: flag values, scenario text, deployment, shard, first player's
// fixtures, folders, and only then the backend and the swarm. A slip in the words therefore ends
// the command before any game or server starts.
int Play(const std::string& file, const SwarmWords& words, const CommonOptions& options) {
  Output& out = Out(options);
  swarm::SwarmOptions swarm;
  if (words.players.empty()) return out.Usage("--players N is needed: how many play");
  if (!ReadWholeNumber(words.players, 1, kMostPlayers, &swarm.players)) {
    return out.Usage("--players: \"" + words.players + "\" is not a number of players (1 to " +
                     std::to_string(kMostPlayers) + ")");
  }
  if (!words.ramp.empty()) {
    const auto ramp = ReadSeconds(words.ramp, true);
    if (!ramp)
      return out.Usage("--ramp: \"" + words.ramp + "\" is not a number of seconds (0 to a week)");
    swarm.rampSeconds = *ramp;
  }
  if (!words.threads.empty()) {
    std::uint64_t threads = 0;
    if (!ReadWholeNumber(words.threads, 1, kMostThreads, &threads)) {
      return out.Usage("--threads: \"" + words.threads + "\" is not a number of threads (1 to " +
                       std::to_string(kMostThreads) + ")");
    }
    swarm.threads = static_cast<unsigned>(threads);
  }
  if (!words.duration.empty()) {
    const auto duration = ReadSeconds(words.duration, false);
    if (!duration) {
      return out.Usage("--duration: \"" + words.duration +
                       "\" is not a number of seconds (above 0, at most a week)");
    }
    swarm.durationSeconds = *duration;
  }
  if (!words.html.empty()) {
    if (auto why = UnwritableFile(words.html)) return out.Usage("--html: " + *why);
  }

  auto text = engine::ReadLocalFile(file, engine::kScenarioFileLimit);
  if (!text) return out.Usage(text.error().message);
  auto deployment = LoadDeployment(options);
  if (!deployment) return 2;
  // getenv gives null when the variable is unset. The index and count chosen here decide which
  // players are seeded, played and counted in the progress line.
  auto shard =
      ChooseShard(words.shard, std::getenv("JOB_COMPLETION_INDEX"), deployment->swarmShards);
  if (!shard) return out.Usage(shard.error().message);
  // Each shard needs at least one player: with 3 players and 4 shards, no player p has p % 4 == 3.
  // The bound also keeps the subtraction that computes this process's share from wrapping below
  // zero.
  if (shard->count > swarm.players) {
    return out.Usage("--players: " + words.players + " players cannot fill " +
                     std::to_string(shard->count) + " shards");
  }
  swarm.shard = *shard;
  // The scenario is read for the shard's first player before anything starts: what does not
  // read for one reads for none.
  auto first = swarm::ScenarioForPlayer(*text, shard->index);
  if (!first) return out.Usage(file + ": " + first.error().message);
  // Parsed even when no local backend will use it, so a malformed "given" is refused against
  // configured servers too. SeedSwarm parses again for each player, since the {player} marks
  // differ.
  auto given = ScenarioGiven::Parse(first->fixtures);
  if (!given) return out.Usage(file + ": " + given.error().message);
  auto resources = ResourcesFolder(options);
  if (!resources) return 2;

  // Declared out here, not inside the branch, so that a temporary folder lasts until Play returns,
  // after the swarm has finished with it.
  std::optional<engine::TempFolder> data;
  swarm.dataRoot = options.dataDir;
  if (swarm.dataRoot.empty()) {
    data.emplace("fpsclient-swarm-");
    swarm.dataRoot = data->path();
  }
  // The message names --data only when the user chose the folder; a temporary one gets no flag
  // prefix.
  if (auto problem = engine::FolderWriteProblem(swarm.dataRoot)) {
    return out.Usage(std::string(options.dataDir.empty() ? "" : "--data: ") +
                     "the data folder is unusable: " + *problem);
  }

  // These three stay in Play's scope because the swarm uses them while it runs. They are destroyed
  // in reverse order: the steps, then the backend, then its folder.
  std::optional<engine::TempFolder> backendFolder;
  std::optional<EmbeddedBackend> backend;
  std::optional<BackendSteps> backendSteps;
  if (words.localBackend) {
    backendFolder.emplace("fpsclient-backend-");
    backend.emplace(
        backendFolder->path(), [](const std::string&) {}, *deployment);
    if (auto started = backend->Start(); !started) {
      return out.Fail("failed", "the local backend did not start: " + started.error().message);
    }
    const auto began = std::chrono::steady_clock::now();
    // Only this shard's players are seeded, as the backend belongs to this process alone. The
    // clock around the call measures the seeding without the backend's start.
    if (auto seeded = SeedSwarm(backend->server(), *text, swarm.players, *shard); !seeded) {
      return out.Usage(file + ": " + seeded.error().message);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    char line[160];
    // snprintf cuts the line to fit the buffer if the address is long.
    std::snprintf(line, sizeof line,
                  "swarm: the local backend at %s holds every player's given, seeded in %.1f s",
                  backend->server().ApiBaseURL().c_str(), took.count());
    Note(out, line);
    // Has to happen before the deployment is copied into swarm.game below; otherwise the games
    // would go to the configured servers instead of the local backend.
    backend->PointAt(*deployment);
    backendSteps.emplace(*backend);
    // Every player gets the same BackendSteps whatever its index. It is held by reference, so
    // backendSteps must outlive RunSwarm.
    swarm.servers = [&backendSteps](std::uint64_t) -> ScenarioServers* { return &*backendSteps; };
  }

  swarm.scenarioName = std::filesystem::path(file).filename().string();
  // The text is moved out, so nothing after this may read it; the seeding above had to come first.
  swarm.scenarioText = std::move(*text);
  swarm.game.deployment = *deployment;
  swarm.game.resourcesFolder = *resources;
  // The players left from the shard's index on, divided by the count and rounded up. For 10
  // players in 4 shards, index 1 gives (10 - 1 + 3) / 4 = 3, players 1, 5 and 9; index 3 gives 10
  // / 4 = 2, players 3 and 7.
  const std::uint64_t mine = (swarm.players - shard->index + shard->count - 1) / shard->count;
  ProgressLine progress(stderr, mine);
  swarm.onProgress = [&progress](const swarm::SwarmProgress& p) { progress.Show(p); };
  auto report = swarm::RunSwarm(swarm);
  // Ends a line still open on the terminal before any error, note or report is printed after it.
  progress.End();
  // Pushed to the log directly, not through Note, which would print a second time what the
  // progress line has already shown.
  if (!progress.last().empty()) out.log.push_back({{"level", "normal"}, {"text", progress.last()}});
  // A Malformed error is treated as a mistake in the input and answered as a usage error; the
  // others are answered as a failure of the run.
  if (!report) {
    return report.error().code == engine::ErrorCode::Malformed
               ? out.Usage(report.error().message)
               : out.Fail("io", report.error().message);
  }
  if (backend) {
    const backend::Traffic traffic = backend->server().Served();
    Note(out, "swarm: the local backend served " + std::to_string(traffic.requests) +
                  " requests on " + std::to_string(traffic.connections) + " connections");
  }
  return Finish(out, *report, words.html);
}

}  // namespace

std::string SwarmUsage() {
  return kUsage;
}

int SwarmCommand(const Args& args, CommonOptions options) {
  SwarmWords words;
  FlagReader flags = CommandFlags("swarm", kUsage, options);
  flags.Value("--players", &words.players)
      .Value("--ramp", &words.ramp)
      .Value("--threads", &words.threads)
      .Value("--duration", &words.duration)
      .Value("--shard", &words.shard)
      .Switch("--local-backend", &words.localBackend)
      .Value("--html", &words.html);
  const auto read = flags.Read(args);
  if (!read) return flags.exitCode();
  Output& out = Out(options);
  // The first plain word decides: "merge" selects the merge, so a scenario file of that very name
  // has to be given as "./merge".
  if (!read->empty() && read->front() == "merge") {
    // A merge plays nothing: what only a swarm uses is refused.
    const std::pair<const char*, bool> playOnly[] = {
        {"--players", !words.players.empty()},
        {"--ramp", !words.ramp.empty()},
        {"--threads", !words.threads.empty()},
        {"--duration", !words.duration.empty()},
        {"--shard", !words.shard.empty()},
        {"--local-backend", words.localBackend},
        {"--config", !options.configFile.empty()},
        {"--data", !options.dataDir.empty()},
        {"--resources", !options.resourcesDir.empty()}};
    // Stops at the first flag in table order: with both --ramp and --shard given, only --ramp is
    // named.
    for (auto& [flag, given] : playOnly) {
      if (given) return out.Usage(std::string(flag) + ": fpsclient swarm merge does not use it");
    }
    // Checked before the reports are read, as Play does before its swarm.
    if (!words.html.empty()) {
      if (auto why = UnwritableFile(words.html)) return out.Usage("--html: " + *why);
    }
    // Drops the word "merge" itself; an empty remainder is answered by Merge.
    return Merge(Args(read->begin() + 1, read->end()), words.html, out);
  }
  if (read->empty()) return out.Usage("no scenario file given");
  if (read->size() > 1) {
    return out.Usage("one scenario file, not \"" + (*read)[1] + "\" too");
  }
  return Play(read->front(), words, options);
}

}  // namespace fpsclient
