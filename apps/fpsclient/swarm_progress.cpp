#include "swarm_progress.h"

#include <unistd.h>

#include <cmath>

namespace fpsclient {

ProgressLine::ProgressLine(std::FILE* out, std::uint64_t players)
    : out_(out), players_(players), terminal_(isatty(fileno(out)) == 1) {}

std::string ProgressLine::Text(const swarm::SwarmProgress& p, std::uint64_t players) {
  auto n = [](std::uint64_t v) { return std::to_string(v); };
  // Plays, not players: under --duration a player plays again and again.
  return "swarm: " + n(players) + " players, " + n(static_cast<std::uint64_t>(p.seconds)) +
         " s: " + n(p.started) + " started, " + n(p.done) + " done, " + n(p.failed) + " failed, " +
         n(static_cast<std::uint64_t>(std::llround(p.requestsPerSecond))) + " requests/s, " +
         n(p.errors) + " errors";
}

void ProgressLine::Show(const swarm::SwarmProgress& progress) {
  last_ = Text(progress, players_);
  if (terminal_) {
    // Back to the line's start and cleared to its end: a shorter line leaves nothing behind.
    std::fprintf(out_, "\r%s\033[K", last_.c_str());
    open_ = true;
  } else {
    pending_ = true;
    if (progress.seconds - printedAt_ < kQuietSeconds) return;
    printedAt_ = progress.seconds;
    std::fprintf(out_, "%s\n", last_.c_str());
    pending_ = false;
  }
  std::fflush(out_);
}

void ProgressLine::End() {
  if (pending_) std::fprintf(out_, "%s\n", last_.c_str());
  if (open_) std::fputc('\n', out_);
  std::fflush(out_);
  open_ = pending_ = false;
}

}  // namespace fpsclient
