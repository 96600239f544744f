#pragma once
// A swarm's report made up without a swarm: each player's plays, exchanges and steps follow from
// its index alone, so the report of a shard and the report of the whole swarm record the very same
// values, and a merge can be checked against the report of all of them.

#include <algorithm>
#include <cstdint>
#include <string>

#include "fpsclient/swarm/swarm_report.h"

namespace fpsclient::testing_support {

inline constexpr const char* kSignIn = "POST /login/sign_in.php";
inline constexpr const char* kProfile = "GET /api/profile";
inline constexpr const char* kCatalogue = "GET /api/catalogue";

// The players p of shard `index` of `count` (p % count == index) of a swarm of `players`. Every
// seventh player, from player 3 on, fails at step 2 after a 503 from the profile.
inline swarm::SwarmReport MadeUpReport(std::uint64_t players, std::uint64_t index = 0,
                                       std::uint64_t count = 1) {
  swarm::SwarmReport report;
  report.scenario = "swarm_signin.json";
  report.players = players;
  report.shards = {std::to_string(index) + "/" + std::to_string(count)};
  report.steps = {{"load \"MainMenu\"", {}}, {"tap \"SignIn\"", {}}, {"seconds 2", {}}};
  const auto exchange = [&](const char* request, std::uint64_t micros, std::uint64_t second,
                            const char* error = nullptr) {
    swarm::RequestStats& stats = report.requests[request];
    stats.latency.Record(micros);
    if (error) ++stats.errors[error];
    if (report.requestsPerSecond.size() <= second) report.requestsPerSecond.resize(second + 1);
    ++report.requestsPerSecond[second];
  };
  for (std::uint64_t p = index; p < players; p += count) {
    const std::uint64_t second = p / 40;  // players start 40 a second
    const bool fails = p % 7 == 3;
    ++report.started;
    report.steps[0].time.Record(150000 + p * 13 % 40000);
    exchange(kSignIn, 20000 + p * 37 % 50000, second);
    exchange(kProfile, 900 + p * 101 % 9000, second + 1, fails ? "http 503" : nullptr);
    if (p % 11 == 0) exchange(kCatalogue, 30000000 + p, second + 1, "time out");
    if (fails) {
      ++report.failed;
      report.failures.push_back({p, 2, "player " + std::to_string(p) + ": the profile said 503"});
    } else {
      ++report.done;
      report.steps[1].time.Record(40000 + p * 7 % 3000);
      report.steps[2].time.Record(2000000 + p % 500);
    }
    report.seconds = std::max(report.seconds, static_cast<double>(second) + 2.5);
    report.cpuSeconds += 0.125;  // binary fractions, so any order of adding gives the same sum
    report.peakMemoryBytes += 4096;
  }
  if (report.failures.size() > swarm::SwarmReport::kFailuresKept) {
    report.failures.resize(swarm::SwarmReport::kFailuresKept);
  }
  return report;
}

}  // namespace fpsclient::testing_support
