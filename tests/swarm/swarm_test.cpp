// The swarm: many players, each a game of its own on its own data folder, playing one scenario
// against the real local backend, spread over threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

TEST_F(SwarmTest, APlayerSignsInThroughTheMainMenuWithItsOwnAccount) {
  auto one = RunSwarm(Options(kSignIn, 1, 1));
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_EQ(one->done, 1u) << Failures(*one);
  EXPECT_EQ(one->failed, 0u);
  ASSERT_EQ(one->steps.size(), 6u);
  // Named as written, a typed password as stars.
  EXPECT_EQ(one->steps[2].step,
            R"({"type":{"usernamePotrait":"91{player:8}","passwordPotrait":"***********"}})");
  EXPECT_EQ(one->requests.count("POST /api/login"), 1u);
}

TEST_F(SwarmTest, WithADurationPlayersPlayAgainUntilItHasPassedAndThePlaysUnderWayAreStopped) {
  // Each play a tenth of a second of waiting; the swarm a second and a half.
  SwarmOptions options = Options(R"({"steps": [{"load": "MainMenu"}, {"seconds": 0.1}]})", 1, 1);
  options.durationSeconds = 1.5;
  auto report = RunSwarm(options);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_GE(report->done, 2u) << Failures(*report);
  EXPECT_EQ(report->failed, 0u) << Failures(*report);
  EXPECT_EQ(report->started, report->done + report->stopped);
  EXPECT_LE(report->stopped, 1u);
  EXPECT_GE(report->seconds, 1.5);
}

}  // namespace

}  // namespace fpsclient::swarm
