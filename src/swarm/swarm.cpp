/*
 * Plays one scenario with many players over several threads and merges what each thread measured
 * into one report. RunSwarm checks its options, deals the shard's players out to one Part per
 * thread, and has each worker run Tick on its own players until they are over or the duration has
 * passed. Meanwhile the calling thread reads only the atomic live counts of the Parts; their plain
 * reports are merged after the workers are joined. Each player's scenario comes from
 * ScenarioForPlayer, which puts the index into the parsed JSON rather than into the raw text.
 */
#include "fpsclient/swarm/swarm.h"

#include <sys/epoll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <queue>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/swarm/swarm_player.h"

namespace fpsclient::swarm {

namespace {

// The text with each "{player}" as the index and each "{player:N}" as the index in N digits at
// least, zero-padded; any other brace is left as it stands.
std::string WithPlayer(const std::string& text, std::uint64_t player) {
  // Without its closing brace, so that one search finds both forms.
  static constexpr std::string_view kMark = "{player";
  std::size_t at = text.find(kMark);
  if (at == std::string::npos) return text;
  const std::string index = std::to_string(player);
  std::string out;
  std::size_t from = 0;
  // Text before `from` is already in `out`. A mark that does not read leaves `from` alone, so its
  // characters are copied later with the text around it. For player 7, "bot-{player:3}" has at =
  // 4, after = 11 and end = 14, and gives "bot-", "00" and "7". Player 1234 gives "bot-1234": the
  // index is never cut.
  for (; at != std::string::npos; at = text.find(kMark, at + 1)) {
    const std::size_t after = at + kMark.size();
    std::size_t end = std::string::npos;
    std::size_t digits = 0;
    if (after < text.size() && text[after] == '}') {
      end = after + 1;
    } else if (after < text.size() && text[after] == ':') {
      const char* first = text.data() + after + 1;
      const char* last = text.data() + text.size();
      // An empty, signed or overflowing number is an error here, and the mark then stays as
      // written. `stop` is compared with `last` before it is read, since the text may end right
      // after the digits.
      auto [stop, error] = std::from_chars(first, last, digits);
      // Up to 20 digits: more than the index could ever need.
      if (error == std::errc() && stop != first && stop < last && *stop == '}' && digits <= 20) {
        end = static_cast<std::size_t>(stop - text.data()) + 1;
      }
    }
    if (end == std::string::npos) continue;
    out.append(text, from, at - from);
    if (index.size() < digits) out.append(digits - index.size(), '0');
    out += index;
    from = end;
    // The search goes on from at + 1, which is now `end`, so a mark directly after this one is
    // found too.
    at = end - 1;
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Rebuilds the value with marks replaced in texts and keys at every depth. A replaced text stays a
// text: "{player}" becomes "7", not the number 7. Two keys that become equal leave one entry, with
// the later value. Numbers, booleans and null come back unchanged.
ScenarioJson WithPlayer(const ScenarioJson& value, std::uint64_t player) {
  if (value.is_string()) return WithPlayer(value.get<std::string>(), player);
  if (value.is_array()) {
    ScenarioJson out = ScenarioJson::array();
    for (auto& item : value)
      out.push_back(WithPlayer(item, player));
    return out;
  }
  if (value.is_object()) {
    ScenarioJson out = ScenarioJson::object();
    for (auto& [key, item] : value.items())
      out[WithPlayer(key, player)] = WithPlayer(item, player);
    return out;
  }
  return value;
}

}  // namespace

engine::Result<Scenario> ScenarioForPlayer(const std::string& text, std::uint64_t player) {
  engine::Result<ScenarioJson> doc = engine::json::Parse<ScenarioJson>(text);
  if (!doc) return engine::Error{engine::ErrorCode::Malformed, doc.error().message};
  // Scenario::Parse takes text, so the changed document is written out again for it.
  engine::Result<Scenario> scenario = Scenario::Parse(WithPlayer(*doc, player).dump());
  if (!scenario) return engine::Error{engine::ErrorCode::Malformed, scenario.error().message};
  return scenario;
}

}  // namespace fpsclient::swarm

// ---- the swarm -------------------------------------------------------------------------------

namespace fpsclient::swarm {

namespace {

using detail::Clock;
using detail::Part;
using detail::Player;
using detail::SwarmPlan;

Clock::duration Span(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// User and system time of the whole process since it started, so a caller needs the difference of
// two readings.
double ProcessorSeconds() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// The highest since the process started, so it also covers memory used before the swarm began.
std::uint64_t PeakResidentBytes() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  return static_cast<std::uint64_t>(used.ru_maxrss) * 1024;  // kilobytes on Linux
}

// Until `until`, ending each exchange whose answer comes meanwhile.
void Wait(Part& part, Clock::time_point until) {
  // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0, and Tick would spin
  // until the frame was due. A moment already past gives 0, since a negative timeout would make
  // epoll_wait block without limit.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  epoll_event events[64];
  // Answers beyond 64 stay ready for the next call. On failure n is -1 and the loop does nothing.
  // Each pointer is the Player that Launch registered, which EndGame takes off again before the
  // player is gone.
  const int n = epoll_wait(part.poll, events, 64, static_cast<int>(std::max<long long>(0, left)));
  for (int i = 0; i < n; ++i)
    static_cast<Player*>(events[i].data.ptr)->Ready();
}

// One thread's players, ticked in the order they are due: each start, then each frame at the
// game's frame time; the thread sleeps until the earliest is due. A slow player's waits are on
// its own engine, so it holds up no other.
void Tick(Part& part, std::vector<std::unique_ptr<Player>>& players) {
  using Due = std::pair<Clock::time_point, std::size_t>;
  // std::greater puts the earliest time on top, and the lower index first among equal times. A
  // player has at most one entry: it is taken off before its tick and put back after it.
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
  for (std::size_t i = 0; i < players.size(); ++i)
    due.emplace(players[i]->due(), i);
  const std::optional<Clock::time_point> stopAt = part.plan.stopAt;
  while (!due.empty()) {
    const Clock::time_point now = Clock::now();
    // Checked before each tick, so even players that are overdue are not ticked once the duration
    // has passed.
    if (stopAt && now >= *stopAt) break;
    const auto [when, i] = due.top();
    if (when > now) {
      // May return early because an answer came, so the clock is read again before anything is
      // ticked.
      Wait(part, stopAt ? std::min(when, *stopAt) : when);
      continue;
    }
    due.pop();
    players[i]->Tick(now);
    // due() is read after the tick, which moves it. Players that are over are not put back, and
    // that is what ends the loop when there is no stop time.
    if (!players[i]->over()) due.emplace(players[i]->due(), i);
  }
  // Only a player with a game running counts as stopped; one whose start had not come yet adds
  // nothing.
  for (auto& player : players)
    player->Stop();
  // Each engine ends on the thread that ran it.
  players.clear();
}

// Adds a thread's part to the swarm's report.
void AddPart(SwarmReport& into, const SwarmReport& part) {
  into.started += part.started;
  into.done += part.done;
  into.failed += part.failed;
  into.stopped += part.stopped;
  into.failures.insert(into.failures.end(), part.failures.begin(), part.failures.end());
  for (auto& [key, stats] : part.requests) {
    RequestStats& to = into.requests[key];
    to.latency.Add(stats.latency);
    for (auto& [kind, count] : stats.errors)
      to.errors[kind] += count;
  }
  // Steps are matched by position. A thread whose players never reached a step has no name for it,
  // so the name comes from the first part that has one.
  if (into.steps.size() < part.steps.size()) into.steps.resize(part.steps.size());
  for (std::size_t i = 0; i < part.steps.size(); ++i) {
    if (into.steps[i].step.empty()) into.steps[i].step = part.steps[i].step;
    into.steps[i].time.Add(part.steps[i].time);
  }
  // Seconds are counted from the same start in every part, so equal positions mean the same
  // second: {5, 2} and {1, 1, 4} add up to {6, 3, 4}.
  if (into.requestsPerSecond.size() < part.requestsPerSecond.size()) {
    into.requestsPerSecond.resize(part.requestsPerSecond.size());
  }
  for (std::size_t i = 0; i < part.requestsPerSecond.size(); ++i)
    into.requestsPerSecond[i] += part.requestsPerSecond[i];
}

// Relaxed loads while the workers go on counting: the counts may be from slightly different
// moments. The rate is left to the caller, who knows the previous reading.
SwarmProgress Progress(const std::vector<std::unique_ptr<Part>>& parts, Clock::time_point began) {
  SwarmProgress progress;
  for (auto& part : parts) {
    progress.started += part->live.started.load(std::memory_order_relaxed);
    progress.done += part->live.done.load(std::memory_order_relaxed);
    progress.failed += part->live.failed.load(std::memory_order_relaxed);
    progress.requests += part->live.requests.load(std::memory_order_relaxed);
    progress.errors += part->live.errors.load(std::memory_order_relaxed);
  }
  progress.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  return progress;
}

}  // namespace

engine::Result<SwarmReport> RunSwarm(const SwarmOptions& options) {
  const Shard shard = options.shard;
  // A count of 0 would also keep the loop that picks the shard's players from ever advancing.
  if (shard.count == 0 || shard.index >= shard.count) {
    return engine::Error{engine::ErrorCode::Malformed, "no shard " + std::to_string(shard.index) +
                                                           "/" + std::to_string(shard.count)};
  }
  // As written: the steps' names in the report, and any scenario that does not read refused
  // before a player starts.
  engine::Result<Scenario> scenario = ScenarioForPlayer(options.scenarioText, 0);
  if (!scenario) return scenario.error();
  // If the text does not read with its marks still in it, player 0's version stays and names the
  // steps.
  if (auto asWritten = Scenario::Parse(options.scenarioText)) scenario = std::move(*asWritten);
  std::error_code made;
  std::filesystem::create_directories(options.dataRoot, made);
  if (made || options.dataRoot.empty()) {
    return engine::Error{engine::ErrorCode::Io,
                         "the swarm's data folder " + options.dataRoot +
                             " cannot be made: " + (made ? made.message() : "no folder given")};
  }

  std::vector<std::uint64_t> players;  // the shard's, in the whole swarm's numbers
  // Shard 1/3 of 8 players takes 1, 4 and 7.
  for (std::uint64_t p = shard.index; p < options.players; p += shard.count)
    players.push_back(p);
  // hardware_concurrency may give 0 when it cannot tell, and there may be no players; the clamp
  // makes one thread of either. More threads than players would have nothing to do.
  unsigned threads = options.threads ? options.threads : std::thread::hardware_concurrency();
  threads = static_cast<unsigned>(
      std::clamp<std::uint64_t>(std::min<std::uint64_t>(threads, players.size()), 1, 1u << 16));

  const double cpuBefore = ProcessorSeconds();
  const Clock::time_point began = Clock::now();
  SwarmPlan plan{options, *scenario, began, std::nullopt, Span(options.game.frameTime)};
  // Left unset, the stop time makes each player play once. It must be set before the workers
  // start, which read it without a lock.
  if (options.durationSeconds > 0) plan.stopAt = began + Span(options.durationSeconds);

  std::vector<std::unique_ptr<Part>> parts;
  std::vector<std::vector<std::unique_ptr<Player>>> ticked(threads);
  // With 4 threads and a 20 ms frame, the frame times start 0, 5, 10 and 15 ms after the
  // beginning.
  for (unsigned t = 0; t < threads; ++t) {
    // The threads' frame times spread over a frame, so their players' requests do not all come at
    // one instant.
    parts.push_back(std::make_unique<Part>(plan, began + plan.frameTime * t / threads));
  }
  for (std::size_t local = 0; local < players.size(); ++local) {
    // Dealt in turn, so players starting close together in the ramp fall to different threads.
    const std::size_t t = local % threads;
    // Evenly over the ramp, in the order of the shard's players.
    const Clock::time_point startAt =
        began + Span(options.rampSeconds * double(local) / double(players.size()));
    // A 10 s ramp with 5 players starts them at 0, 2, 4, 6 and 8 s; none waits for the full ramp.
    ticked[t].push_back(std::make_unique<Player>(*parts[t], players[local], startAt));
  }

  // Holds the full number before the first worker exists, so the loop below cannot see 0 while
  // workers are still being created.
  std::atomic<unsigned> running{threads};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    // `t` is captured by value because the loop changes it; the rest is by reference and outlives
    // the workers, which are joined below.
    workers.emplace_back([&, t] {
      Tick(*parts[t], ticked[t]);
      running.fetch_sub(1, std::memory_order_release);
    });
  }
  // About once a second, and once at the end.
  std::uint64_t requestsBefore = 0;
  Clock::time_point lastProgress = began;
  while (running.load(std::memory_order_acquire) > 0) {
    // Short naps, so the swarm's end is noticed soon although progress goes out only about once a
    // second.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Clock::time_point now = Clock::now();
    if (now - lastProgress < std::chrono::seconds(1)) continue;
    SwarmProgress progress = Progress(parts, began);
    // Divided by the time that really passed: 510 requests in 1.02 s are 500 a second.
    progress.requestsPerSecond = double(progress.requests - requestsBefore) /
                                 std::chrono::duration<double>(now - lastProgress).count();
    requestsBefore = progress.requests;
    lastProgress = now;
    if (options.onProgress) options.onProgress(progress);
  }
  // From here on the parts' reports can be read without a lock.
  for (auto& worker : workers)
    worker.join();

  SwarmReport report;
  report.scenario = options.scenarioName;
  report.players = options.players;
  report.shards = {std::to_string(shard.index) + "/" + std::to_string(shard.count)};
  report.steps.resize(scenario->steps.size());
  for (auto& part : parts)
    AddPart(report, part->report);
  // Sorted before the cut, so the failures kept are those of the lowest player numbers, whichever
  // thread had them. Several failures of one player may come in any order.
  std::sort(report.failures.begin(), report.failures.end(),
            [](const PlayerFailure& a, const PlayerFailure& b) { return a.player < b.player; });
  if (report.failures.size() > SwarmReport::kFailuresKept) {
    report.failures.resize(SwarmReport::kFailuresKept);
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  report.cpuSeconds = ProcessorSeconds() - cpuBefore;
  report.peakMemoryBytes = PeakResidentBytes();
  if (options.onProgress) {
    SwarmProgress progress = Progress(parts, began);
    const double since = std::chrono::duration<double>(Clock::now() - lastProgress).count();
    // The last rate covers only the time since the previous progress, which can be very short,
    // hence the check for zero.
    progress.requestsPerSecond = since > 0 ? double(progress.requests - requestsBefore) / since : 0;
    options.onProgress(progress);
  }
  return report;
}

}  // namespace fpsclient::swarm
