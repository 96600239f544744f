// The swarm: many players, each a game of its own on its own data folder, playing one scenario
// against the real local backend, spread over threads.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

TEST_F(SwarmTest, PlayersSignInThroughTheMainMenuEachWithItsOwnAccount) {
  auto one = RunSwarm(Options(kSignIn, 1, 1));
  ASSERT_TRUE(one) << one.error().message;
  PrintReport(stdout, *one);
  EXPECT_EQ(one->done, 1u) << Failures(*one);
}

}  // namespace

}  // namespace fpsclient::swarm
