/*
 * Drives an engine frame by frame, waiting on its clock before each one; the runs by game time and
 * until idle are conditions handed to RunUntil.
 */
#include "fpsclient/platform/engine/runner.h"

#include <chrono>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::engine {

void RunFrames(Engine& engine, int count) {
  for (int i = 0; i < count; ++i) {
    engine.WaitForNextFrame();
    engine.Frame();
  }
}

bool RunUntil(Engine& engine, const std::function<bool()>& condition, double wallSeconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(wallSeconds));
  // The condition is tested before the deadline, so one that already holds runs no frame, and one
  // met by a late last frame still counts.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.WaitForNextFrame();
    engine.Frame();
  }
  return true;
}

bool RunSeconds(Engine& engine, double seconds, double wallSeconds) {
  // The slack accepts a game time that rounding left just short of the target.
  const double target = engine.time() + seconds - 1e-9;
  return RunUntil(
      engine, [&] { return engine.time() >= target; }, wallSeconds);
}

bool RunUntilIdle(Engine& engine, double horizon, double wallSeconds) {
  return RunUntil(
      engine, [&] { return engine.Idle(horizon); }, wallSeconds);
}

}  // namespace fpsclient::engine
