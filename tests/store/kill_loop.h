#pragma once
// A kill loop: child processes run the game on one data folder, each killed at a random moment as
// the phone kills a game, the next starting where the last one died. The child says how long its
// start and its first action took, so the kills spread over a start and over an action however
// fast the disk is.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fpsclient::kill_loop {

struct Game {
  std::function<void()> start;
  // The i-th action; false when there is nothing left to do, which ends the child.
  std::function<bool(int i)> act;
  int actions = 500;
};

// Runs `rounds` children of the game, each killed at a random moment: one round in four at any
// moment of its start (when it takes over what an earlier round left), the others during an action
// after the first. Gives how many rounds were killed only after their first action was done.
// `between` runs in this process after each kill, before the next round.
inline int KillAtRandomMoments(int rounds, const Game& game,
                               const std::function<void()>& between = {}) {
  using std::chrono::microseconds;
  std::mt19937 random(std::random_device{}());
  auto since = [](std::chrono::steady_clock::time_point from) {
    return std::int64_t(
        std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - from).count());
  };
  std::int64_t start = 20000, action = 20000;  // until a child has told
  int roundsThatActed = 0;
  for (int round = 0; round < rounds; ++round) {
    int told[2];
    if (::pipe(told) != 0) {
      ADD_FAILURE() << "no pipe for round " << round;
      return roundsThatActed;
    }
    const pid_t child = ::fork();
    if (child < 0) {
      ADD_FAILURE() << "no child for round " << round;
      return roundsThatActed;
    }
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(told[0]);
      auto began = std::chrono::steady_clock::now();
      game.start();
      std::int64_t took = since(began);
      static_cast<void>(::write(told[1], &took, sizeof took));
      for (int i = 0; i < game.actions; ++i) {
        began = std::chrono::steady_clock::now();
        if (!game.act(i)) break;
        took = since(began);
        if (i == 0) static_cast<void>(::write(told[1], &took, sizeof took));
      }
      ::_exit(0);
    }
    ::close(told[1]);
    std::int64_t delay = std::int64_t(random() % std::uint64_t(start + action));
    if (round % 4 != 0 && ::read(told[0], &start, sizeof start) == sizeof start &&
        ::read(told[0], &action, sizeof action) == sizeof action) {
      ++roundsThatActed;
      delay = std::int64_t(random() % std::uint64_t(std::max<std::int64_t>(action, 1)));
    }
    std::this_thread::sleep_for(microseconds(delay));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(told[0]);
    if (between) between();
  }
  return roundsThatActed;
}

// What a kill must never leave in the folder: temporaries of saves, files kept aside as damaged.
inline std::vector<std::string> LeftBehind(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp.") != std::string::npos || name.find(".corrupt-") != std::string::npos)
      found.push_back(name);
  }
  return found;
}

}  // namespace fpsclient::kill_loop
