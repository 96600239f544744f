/*
 * Works out totals from a SwarmReport and turns numbers into short text with units. Figures sets
 * the number of decimals, and the unit helpers scale a value before handing it over, so rounding
 * is decided in one place. ProcessorLine and MemoryLine divide by the result of PlayersPlayed and
 * leave a share out when its divisor is zero. The report is only read.
 */
#include "fpsclient/swarm/report_figures.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace fpsclient::swarm::detail {

std::string Figures(double value) {
  char text[64];
  const double magnitude = std::fabs(value);
  // The limits lie half a step below 1, 10 and 100, where rounding reaches the next power: 9.96
  // prints as 10.0 and 99.6 as 100.
  const int decimals = magnitude < 0.995 ? 3 : magnitude < 9.95 ? 2 : magnitude < 99.5 ? 1 : 0;
  std::snprintf(text, sizeof text, "%.*f", value == 0 ? 0 : decimals, value);
  return text;
}

std::uint64_t PlayersPlayed(const SwarmReport& report) {
  std::set<std::string> distinct(report.shards.begin(), report.shards.end());
  std::uint64_t played = 0;
  bool named = false;
  for (const std::string& shard : distinct) {
    unsigned long long index = 0, count = 0;
    char rest = 0;
    // The %c catches trailing text: "1/4x" fills three fields and is skipped. The test index >=
    // count also rejects a count of 0, which the division below could not take.
    if (std::sscanf(shard.c_str(), "%llu/%llu%c", &index, &count, &rest) != 2 || index >= count) {
      continue;
    }
    // Set even if the shard turns out to hold no player, so such a report gives 0 rather than the
    // whole swarm. With 10 players, shard 1/4 holds 1, 5 and 9: (10 - 1 + 3) / 4 = 3.
    named = true;
    // Player p is in shard p % count.
    if (index < report.players) played += (report.players - index + count - 1) / count;
  }
  return named ? played : report.players;
}

std::uint64_t Exchanges(const SwarmReport& report) {
  std::uint64_t n = 0;
  for (const auto& [name, r] : report.requests)
    n += r.latency.count();
  return n;
}

std::uint64_t FailedExchanges(const SwarmReport& report) {
  std::uint64_t n = 0;
  for (const auto& [name, r] : report.requests) {
    for (const auto& [kind, count] : r.errors)
      n += count;
  }
  return n;
}

std::string Millis(std::uint64_t micros) {
  return Figures(static_cast<double>(micros) / 1000.0);
}

std::string SecondsText(double seconds) {
  return Figures(seconds) + " s";
}

std::string PerThing(double seconds) {
  if (seconds < 1e-3) return Figures(seconds * 1e6) + " µs";
  if (seconds < 1) return Figures(seconds * 1e3) + " ms";
  return Figures(seconds) + " s";
}

std::string Bytes(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  // 1536 is divided once and prints as 1.50 KiB; the bound of 4 keeps unit inside the array.
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  return (unit == 0 ? std::to_string(static_cast<std::uint64_t>(bytes)) : Figures(bytes)) + " " +
         units[unit];
}

std::string ProcessorLine(const SwarmReport& report) {
  const std::uint64_t played = PlayersPlayed(report);
  const std::uint64_t exchanges = Exchanges(report);
  std::string line = "Client processor time: " + SecondsText(report.cpuSeconds);
  if (played > 0) {
    line += ", " + PerThing(report.cpuSeconds / static_cast<double>(played)) + " a player";
  }
  if (exchanges > 0) {
    line += ", " + PerThing(report.cpuSeconds / static_cast<double>(exchanges)) + " a request";
  }
  return line;
}

std::string MemoryLine(const SwarmReport& report) {
  const std::uint64_t played = PlayersPlayed(report);
  const auto bytes = static_cast<double>(report.peakMemoryBytes);
  std::string line = "Client memory: " + Bytes(bytes) + " at most";
  if (played > 0) line += ", " + Bytes(bytes / static_cast<double>(played)) + " a player";
  return line;
}

std::string ErrorsText(const RequestStats& stats) {
  std::string text;
  for (const auto& [kind, n] : stats.errors) {
    if (n == 0) continue;
    if (!text.empty()) text += ", ";
    text += kind + ": " + std::to_string(n);
  }
  return text;
}

}  // namespace fpsclient::swarm::detail
