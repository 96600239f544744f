#pragma once
// What a swarm measured: its players' plays, every exchange by request (an endpoint of the
// operator's API as "METHOD /path", a login-server script as "POST /path/script.php"), each step of
// the scenario, and the client's own cost. Reports of shards of one swarm merge exactly: counts and
// histograms add, never percentiles.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/swarm/histogram.h"

namespace fpsclient::swarm {

struct RequestStats {
  Histogram latency;                            // every exchange that ended, failed ones too
  std::map<std::string, std::uint64_t> errors;  // by kind: "connection", "time out", "tls",
                                                // "refused by policy", "http 503", ...; each
                                                // error is one of latency's exchanges
  bool operator==(const RequestStats&) const = default;
};

struct StepStats {
  std::string step;  // the step as written, cut short
  Histogram time;    // wall time of the step, one value per play that did it
  bool operator==(const StepStats&) const = default;
};

struct PlayerFailure {
  std::uint64_t player = 0;  // its index in the whole swarm, from 0
  int step = 0;              // the step that failed, from 1
  std::string message;       // the play's first failure
  bool operator==(const PlayerFailure&) const = default;
};

struct SwarmReport {
  std::string scenario;             // the scenario's file name
  std::uint64_t players = 0;        // of the whole swarm
  std::vector<std::string> shards;  // "I/N" of each shard this report holds, from 0
  std::uint64_t started = 0, done = 0, failed = 0, stopped = 0;  // plays
  std::vector<PlayerFailure> failures;  // the first kFailuresKept by player index
  std::map<std::string, RequestStats> requests;
  std::vector<StepStats> steps;  // by step number - 1
  // Exchanges that ended in each second since the swarm began; they add up to the requests'
  // counts.
  std::vector<std::uint64_t> requestsPerSecond;
  double seconds = 0;     // wall time (merged: the longest shard)
  double cpuSeconds = 0;  // the client's processor time, user and system (merged: added)
  std::uint64_t peakMemoryBytes = 0;  // resident high-water of each process, added

  static constexpr std::size_t kFailuresKept = 100;
  bool operator==(const SwarmReport&) const = default;
};

// A report file is read up to this size: hours of seconds and hundreds of requests fit well in it.
inline constexpr std::size_t kReportFileLimit = 64u << 20;

// The report as one document, marked with its "format"; each histogram as its counts from its
// first used bucket on, with its count, sum and max in microseconds and, for a reader, its p50,
// p90, p99 and max in milliseconds (not read back).
nlohmann::ordered_json ToJson(const SwarmReport& report);
// A report as ToJson writes it, or the envelope of `fpsclient swarm --json` holding one as its
// "result". Every total is checked (a histogram's counts against its count and max, a request's
// errors against its exchanges, the seconds' exchanges against the requests'); Malformed naming
// what is wrong and where, also for a format this client does not know.
engine::Result<SwarmReport> ReportFromJson(const nlohmann::ordered_json& document);
// Adds a shard's report, exactly: counts and histograms add bucket by bucket, the seconds add by
// second, the steps by number, failures keep the first kFailuresKept by player, the wall time is
// the longest and the processor time and memory add. An empty `into` (as constructed) takes the
// shard as it is. Refused, leaving `into` as it was, when the scenario, the player count, the shard
// count or the steps differ or a shard is already in `into`.
engine::Result<void> Merge(SwarmReport& into, const SwarmReport& shard);
// The files read (engine::ReadLocalFile, kReportFileLimit) and merged in order; each error names
// its file.
engine::Result<SwarmReport> MergeReportFiles(const std::vector<std::string>& paths);

// The report as text: plays, the first failures, then a table of requests (count, errors by kind,
// p50 p90 p99 max in ms), the steps' times, the client's processor time and memory per player.
void PrintReport(std::FILE* out, const SwarmReport& report);
// A page of its own: the tables, each request's latency histogram (an `svg` of class "latency") and
// the requests a second over time (an `svg` of class "rate") drawn inline; no script, font or
// picture from outside. Every text of the report is escaped.
std::string ReportPage(const SwarmReport& report);

}  // namespace fpsclient::swarm
