// A swarm thread's frame times: its players' frames fall due together, a whole number of frames
// from the thread's first.

#include <gtest/gtest.h>

#include <chrono>

#include "fpsclient/swarm/swarm_player.h"

namespace fpsclient::swarm::detail {

namespace {

using std::chrono::milliseconds;

TEST(SwarmPlayerTest, AThreadsFrameTimeAtOrBeforeAnInstantIsAWholeNumberOfFramesFromItsFirst) {
  struct Case {
    long long frameMs, atMs, expectedMs;  // from the thread's first frame time
  };
  const Case cases[] = {
      {16, 0, 0},    {16, 1, 0},     {16, 15, 0},    {16, 16, 16}, {16, 33, 32},
      {16, -1, -16}, {16, -16, -16}, {16, -17, -32}, {0, 5, 5},    {0, -5, -5},
  };
  const SwarmOptions options;
  const Scenario scenario;
  const Clock::time_point first = Clock::now();
  for (const Case& c : cases) {
    const SwarmPlan plan{options, scenario, first, std::nullopt, milliseconds(c.frameMs)};
    const Part part(plan, first);
    const Clock::time_point got = part.FrameAtOrBefore(first + milliseconds(c.atMs));
    EXPECT_EQ(got - first, milliseconds(c.expectedMs))
        << "a frame of " << c.frameMs << " ms, " << c.atMs << " ms from the first";
  }
}

}  // namespace

}  // namespace fpsclient::swarm::detail
