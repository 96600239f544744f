#pragma once
// The swarm's live progress line on standard error: rewritten in place on a terminal, else (a
// log file, a job runner's console) one line every few seconds and the last, so a run of an hour
// does not fill the log with a line a second.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fpsclient/swarm/swarm.h"

namespace fpsclient {

class ProgressLine {
 public:
  // `players`: this process's share of the swarm.
  ProgressLine(std::FILE* out, std::uint64_t players);
  ~ProgressLine() { End(); }

  // The swarm's progress, about once a second (SwarmOptions::onProgress).
  void Show(const swarm::SwarmProgress& progress);
  // After the swarm: the last progress shown, if a quiet spell held it back, and the line ended.
  void End();
  // "swarm: 2000 players, 12 s: 1200 started, 1100 done, 3 failed, 350 requests/s, 4 errors"
  static std::string Text(const swarm::SwarmProgress& progress, std::uint64_t players);
  const std::string& last() const { return last_; }

  static constexpr double kQuietSeconds = 5;  // between lines when not on a terminal

 private:
  std::FILE* out_;
  std::uint64_t players_;
  bool terminal_;
  bool open_ = false;     // a line rewritten in place waits for its end
  bool pending_ = false;  // the last progress is not printed yet
  double printedAt_ = -kQuietSeconds;
  std::string last_;
};

}  // namespace fpsclient
