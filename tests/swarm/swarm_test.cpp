// The swarm: many players, each a game of its own on its own data folder, playing one scenario
// against the real local backend, spread over threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/scripted_server.h"
#include "swarm/swarm_fixture.h"

namespace fpsclient::swarm {

namespace {

std::string Failures(const SwarmReport& report) {
  std::string text;
  for (auto& f : report.failures)
    text += "player " + std::to_string(f.player) + " step " + std::to_string(f.step) + ": " +
            f.message + "\n";
  return text;
}

std::map<std::string, std::uint64_t> Counts(const SwarmReport& report) {
  std::map<std::string, std::uint64_t> counts;
  for (auto& [key, stats] : report.requests)
    counts[key] = stats.latency.count();
  return counts;
}

TEST_F(SwarmTest, PlayersSignInThroughTheMainMenuEachWithItsOwnAccountAndAllOfThemFinish) {
  // What one sign-in asks for, then a few dozen at once on four threads.
  auto one = RunSwarm(Options(kSignInScenario, 1, 1));
  ASSERT_TRUE(one) << one.error().message;
  ASSERT_EQ(one->done, 1u) << Failures(*one);
  ASSERT_FALSE(one->requests.empty());

  constexpr std::uint64_t kPlayers = 36;
  std::vector<SwarmProgress> told;
  SwarmOptions options = Options(kSignInScenario, kPlayers, 4);
  options.rampSeconds = 1;
  options.onProgress = [&](const SwarmProgress& p) { told.push_back(p); };
  auto many = RunSwarm(options);
  ASSERT_TRUE(many) << many.error().message;
  EXPECT_EQ(many->started, kPlayers);
  EXPECT_EQ(many->done, kPlayers) << Failures(*many);
  EXPECT_EQ(many->failed, 0u);
  EXPECT_EQ(many->shards, std::vector<std::string>{"0/1"});
  std::map<std::string, std::uint64_t> expected;
  for (auto& [key, count] : Counts(*one))
    expected[key] = count * kPlayers;
  EXPECT_EQ(Counts(*many), expected);
  std::uint64_t exchanges = 0, perSecond = 0;
  for (auto& [key, count] : expected)
    exchanges += count;
  for (auto n : many->requestsPerSecond)
    perSecond += n;
  EXPECT_EQ(perSecond, exchanges);
  ASSERT_EQ(many->steps.size(), 6u);
  for (auto& step : many->steps)
    EXPECT_EQ(step.time.count(), kPlayers) << step.step;
  // Named as written, a typed password as stars.
  EXPECT_EQ(many->steps[2].step,
            R"({"type":{"usernamePotrait":"91{player:8}","passwordPotrait":"***********"}})");
  EXPECT_GT(many->cpuSeconds, 0);
  EXPECT_GT(many->peakMemoryBytes, 0u);
  // The last word on the progress is the end's.
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().done, kPlayers);
  EXPECT_EQ(told.back().requests, exchanges);
  EXPECT_EQ(told.back().errors, 0u);
}

TEST_F(SwarmTest, AFailingPlayerIsCountedWithItsFirstFailureAndTheOthersFinish) {
  constexpr std::uint64_t kPlayers = 12;
  SwarmOptions options = Options(kSignInScenario, kPlayers, 4);
  // Player 5 has no account: its sign-in is refused, and what the screen shows is not its name.
  options.fixtures = [this](std::uint64_t player, const Scenario& scenario) {
    return player == 5 ? engine::Result<void>() : Register(scenario);
  };
  // Player 7's fixtures fail: it never starts a game.
  auto fixtures = options.fixtures;
  options.fixtures = [fixtures](std::uint64_t player, const Scenario& scenario) {
    if (player == 7) {
      return engine::Result<void>(engine::Error{engine::ErrorCode::Io, "the seeding failed"});
    }
    return fixtures(player, scenario);
  };
  auto report = RunSwarm(options);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->started, kPlayers);
  EXPECT_EQ(report->done, kPlayers - 2) << Failures(*report);
  EXPECT_EQ(report->failed, 2u);
  ASSERT_EQ(report->failures.size(), 2u) << Failures(*report);
  EXPECT_EQ(report->failures[0].player, 5u);
  EXPECT_EQ(report->failures[0].step, 6);  // the expect step, the first that failed
  EXPECT_NE(report->failures[0].message.find("profile_fullNameText"), std::string::npos)
      << report->failures[0].message;
  EXPECT_EQ(report->failures[1].player, 7u);
  EXPECT_EQ(report->failures[1].step, 0);
  EXPECT_EQ(report->failures[1].message, "the seeding failed");
  // A failed play stops at its failure: the steps after it were not done.
  EXPECT_EQ(report->steps[5].time.count(), kPlayers - 1);
}

TEST_F(SwarmTest, TheShardsOfASwarmPlayDisjointSlicesThatCoverAllItsPlayers) {
  constexpr std::uint64_t kPlayers = 11, kShards = 3;
  std::mutex lock;
  std::vector<std::set<std::uint64_t>> played(kShards);
  for (std::uint64_t i = 0; i < kShards; ++i) {
    SwarmOptions options = Options(R"({"steps": [{"frames": 1}]})", kPlayers, 2);
    options.shard = {i, kShards};
    options.fixtures = [&, i](std::uint64_t player, const Scenario&) {
      std::lock_guard held(lock);
      played[i].insert(player);
      return engine::Result<void>();
    };
    auto report = RunSwarm(options);
    ASSERT_TRUE(report) << report.error().message;
    EXPECT_EQ(report->done, played[i].size()) << Failures(*report);
    EXPECT_EQ(report->shards, std::vector<std::string>{std::to_string(i) + "/3"});
  }
  std::set<std::uint64_t> all;
  for (std::uint64_t i = 0; i < kShards; ++i) {
    for (std::uint64_t p : played[i]) {
      EXPECT_EQ(p % kShards, i) << "player " << p;
      EXPECT_TRUE(all.insert(p).second) << "player " << p << " in two shards";
    }
  }
  EXPECT_EQ(all.size(), kPlayers);
}

TEST_F(SwarmTest, WithADurationPlayersPlayAgainUntilItHasPassedAndThePlaysUnderWayAreStopped) {
  // Each play a tenth of a second of waiting; the swarm a second and a half.
  SwarmOptions options = Options(R"({"steps": [{"load": "MainMenu"}, {"seconds": 0.1}]})", 2, 2);
  options.durationSeconds = 1.5;
  auto report = RunSwarm(options);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_GE(report->done, 4u) << Failures(*report);
  EXPECT_EQ(report->failed, 0u) << Failures(*report);
  EXPECT_EQ(report->started, report->done + report->stopped);
  EXPECT_LE(report->stopped, 2u);
  EXPECT_GE(report->seconds, 1.5);
}

TEST_F(SwarmTest, APlayerWhoseServerAnswersSlowlyHoldsUpNoOtherOnItsThread) {
  // Player 0 signs in against a server of its own that answers after two seconds.
  testing_support::ScriptedServer slow;
  for (const char* path : {"/api/gameVersionCheck", "/api/login", "/api/gamesPlayedByUserGameIdM"})
    slow.Answer(path, testing_support::ScriptedAnswer{.status = 500,
                                                      .body = "{}",
                                                      .contentType = "application/json",
                                                      .delay = std::chrono::milliseconds(2000)});
  constexpr std::uint64_t kPlayers = 6;
  SwarmOptions options = Options(kSignInScenario, kPlayers, 1);
  options.forPlayer = [&](std::uint64_t player, GameOptions& game) {
    if (player == 0) game.deployment->apiBaseURL = slow.Url("/api/");
  };
  auto report = RunSwarm(options);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->done, kPlayers - 1) << Failures(*report);
  // The first idle step waits on the start's exchanges: two seconds for player 0 alone.
  const Histogram& idle = report->steps[1].time;
  ASSERT_EQ(idle.count(), kPlayers);
  EXPECT_GE(idle.max(), 2'000'000u);
  EXPECT_LT(idle.Percentile(double(kPlayers - 1) / double(kPlayers)), 1'500'000u)
      << "the others waited on the slow one";
}

}  // namespace

}  // namespace fpsclient::swarm
