#pragma once
// Figures the text report and the page both show, worked out and written alike (internal).

#include <cstdint>
#include <string>

#include "fpsclient/swarm/swarm_report.h"

namespace fpsclient::swarm::detail {

// The players this report played: those of its shards, or the whole swarm when it names none.
std::uint64_t PlayersPlayed(const SwarmReport& report);
// Every exchange of every request.
std::uint64_t Exchanges(const SwarmReport& report);
// Every failed exchange of every request.
std::uint64_t FailedExchanges(const SwarmReport& report);

// About three figures, never in exponent form: "0.042", "3.17", "45.2", "1250".
std::string Figures(double value);
// Microseconds as milliseconds with about three figures: "0.042", "3.17", "45.2", "1250".
std::string Millis(std::uint64_t micros);
// A duration in seconds, the same way: "0.5 s", "12.3 s", "754 s".
std::string SecondsText(double seconds);
// A processor time per thing: "850 µs", "12.5 ms", "1.25 s".
std::string PerThing(double seconds);
// Bytes in binary units: "512 B", "200 KiB", "1.5 GiB".
std::string Bytes(double bytes);
// "Client processor time: 30.1 s, 15 ms a player, 20.5 µs a request"
std::string ProcessorLine(const SwarmReport& report);
// "Client memory: 1.2 GiB at most, 600 KiB a player"
std::string MemoryLine(const SwarmReport& report);
// The errors of a request as "http 503: 3, time out: 1"; "" when there are none.
std::string ErrorsText(const RequestStats& stats);

}  // namespace fpsclient::swarm::detail
