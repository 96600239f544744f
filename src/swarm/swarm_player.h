#pragma once
// The swarm's plumbing (swarm.cpp): a thread's part of the report and one player of it. Each
// thread owns its part and its players, so nothing here is locked; the live counts are atomics
// that the thread which called RunSwarm reads.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fpsclient/host/game.h"
#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/scenario/scenario.h"
#include "fpsclient/scenario/scenario_play.h"
#include "fpsclient/swarm/swarm.h"
#include "fpsclient/swarm/swarm_report.h"

namespace fpsclient::swarm::detail {

using Clock = std::chrono::steady_clock;

// What every player shares, read only while the threads run.
struct SwarmPlan {
  const SwarmOptions& options;
  const Scenario& scenario;  // as written, its marks in place: for the steps' names
  Clock::time_point began;
  std::optional<Clock::time_point> stopAt;  // with a duration
  Clock::duration frameTime;
};

// The figures a thread shows as it goes; on a line of its own, so threads never share one.
struct alignas(64) Live {
  std::atomic<std::uint64_t> started{0}, done{0}, failed{0}, requests{0}, errors{0};
};

// A thread's part of the report: its plays, exchanges, steps and failures.
struct Part {
  Part(const SwarmPlan& plan, Clock::time_point frames);
  ~Part();
  void Exchange(const engine::ExchangeEnd& end);
  // The last of the thread's frame times at or before t.
  Clock::time_point FrameAtOrBefore(Clock::time_point t) const;

  const SwarmPlan& plan;
  // The thread's frame times are this one and every whole number of frames from it: its players'
  // frames fall due together, so the thread wakes once a frame rather than once a player.
  Clock::time_point frames;
  // The thread's wait: its players' web clients, so an answer ends its exchange when it comes
  // rather than at the player's next frame.
  int poll = -1;
  SwarmReport report;
  Live live;
};

// One player: its plays, one after another on the same data folder, each a game of its own
// playing the player's scenario a step at a time over the frames its thread runs.
class Player : public ScenarioReport {
 public:
  Player(Part& part, std::uint64_t index, Clock::time_point startAt);
  ~Player() override;

  // When the next thing is due: the start of a play, or the play's next frame.
  Clock::time_point due() const { return due_; }
  // Its plays are over; it is due no more.
  bool over() const { return over_; }
  // Starts the play that is due, or runs its frame and the steps that follow it.
  void Tick(Clock::time_point now);
  // The swarm's time is up: a play under way is stopped, and counted so.
  void Stop();
  // A socket of its game's exchanges is ready (Part::poll).
  void Ready();

  void Begin(ScenarioRunner&) override {}
  void File(const ScenarioFile&, int) override {}
  void Before(const ScenarioStep& step, int number, ScenarioRunner& runner) override;
  void After(const ScenarioStep& step, int number, const StepResult& result,
             ScenarioRunner& runner) override;
  void End(int) override {}

 private:
  void Start(Clock::time_point now);
  // The player's scenario, fixtures and game options, at its first play; why not, if not.
  std::optional<std::string> Prepare();
  // After a frame (or the start): plays on until the play waits on a frame or ends.
  void Play(Clock::time_point now);
  void Failed(int step, std::string message);
  // The play's game ends; another starts when the swarm's duration allows.
  void EndPlay(Clock::time_point now);
  engine::Engine* Launch();
  // Its play, its runner and its game end, in that order.
  void EndGame();

  // What every frame reads first, together.
  Part& part_;
  const SwarmPlan& plan_;
  Clock::time_point due_;
  engine::Engine* engine_ = nullptr;  // game_'s, while there is one
  std::unique_ptr<ScenarioPlay> play_;
  bool over_ = false, prepared_ = false, failed_ = false, broken_ = false;
  std::uint64_t index_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<ScenarioRunner> runner_;
  std::vector<ScenarioFile> files_;  // the player's scenario
  GameOptions options_;
  Clock::time_point stepBegan_;
  std::string launchError_;
};

}  // namespace fpsclient::swarm::detail
