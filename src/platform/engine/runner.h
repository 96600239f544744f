#pragma once
// Runner helpers over an engine, for tests, the scenario runner and the programs: each waits for
// the next frame as the engine's clock asks (runs never race a slow socket), then runs it.

#include <functional>

namespace fpsclient::engine {

class Engine;

void RunFrames(Engine& engine, int count);
// Runs frames until the condition holds; false when the wall-time bound ran out first.
bool RunUntil(Engine& engine, const std::function<bool()>& condition, double wallSeconds = 30);
// Runs frames until game time has advanced by the given seconds (bounded in wall time).
bool RunSeconds(Engine& engine, double seconds, double wallSeconds = 120);
// Runs until the engine is idle (Engine::Idle) within horizon seconds of game time.
bool RunUntilIdle(Engine& engine, double horizon = 1.0, double wallSeconds = 60);

}  // namespace fpsclient::engine
