// The server's workers: a connection gets one at once, up to the bound; past it a connection
// waits for the first worker that is free; idle workers serve the next ones, then end.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "backend/connection_workers.h"

namespace fpsclient::backend_testing {
namespace {

using backend::ConnectionTally;
using backend::ConnectionWorkers;
using namespace std::chrono_literals;

// Jobs that stay running until let go, as kept-alive connections do; every wait gives up after
// a while so that a fault fails the test instead of hanging it.
class Connections {
 public:
  std::function<void()> Job() {
    return [this] {
      std::unique_lock lock(mutex_);
      ++running_;
      changed_.notify_all();
      changed_.wait_for(lock, 10s, [&] { return released_; });
      --running_;
      ++done_;
      changed_.notify_all();
    };
  }
  // Whether `count` jobs came to run at the same time.
  bool RunningAtOnce(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return running_ == count; });
  }
  bool Done(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return done_ == count; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int Running() {
    std::lock_guard lock(mutex_);
    return running_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  int done_ = 0;
  bool released_ = false;
};

TEST(ConnectionWorkersTest, EveryConnectionIsServedAtOnceAndIdleWorkersServeTheNextThenEnd) {
  ConnectionTally tally;
  ConnectionWorkers workers(tally, 1000, 200ms);
  Connections held;
  constexpr int kHeld = 100;
  for (int i = 0; i < kHeld; ++i)
    workers.enqueue(held.Job());
  EXPECT_TRUE(held.RunningAtOnce(kHeld)) << "running: " << held.Running();
  EXPECT_EQ(workers.Threads(), static_cast<std::size_t>(kHeld));
  held.Release();
  ASSERT_TRUE(held.Done(kHeld));

  // The next connections, one after another, find the idle workers: no thread more.
  Connections next;
  next.Release();
  for (int i = 0; i < 20; ++i) {
    workers.enqueue(next.Job());
    ASSERT_TRUE(next.Done(i + 1));
  }
  EXPECT_LE(workers.Threads(), static_cast<std::size_t>(kHeld));
  EXPECT_EQ(tally.opened.load(), static_cast<std::size_t>(kHeld + 20));
  EXPECT_EQ(tally.mostOpen.load(), static_cast<std::size_t>(kHeld));

  // Idle past their life, the workers end.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (workers.Threads() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(workers.Threads(), 0u);
  EXPECT_EQ(tally.open.load(), 0u);
}

TEST(ConnectionWorkersTest, PastTheBoundAConnectionWaitsForTheFirstFreeWorkerAndShutdownServesAll) {
  ConnectionTally tally;
  auto workers = std::make_unique<ConnectionWorkers>(tally, 3, 10s);
  Connections held;
  for (int i = 0; i < 5; ++i)
    workers->enqueue(held.Job());
  EXPECT_TRUE(held.RunningAtOnce(3));
  EXPECT_EQ(workers->Threads(), 3u);
  EXPECT_EQ(tally.open.load(), 5u) << "two wait for a worker";
  EXPECT_EQ(tally.mostOpen.load(), 5u);
  held.Release();
  EXPECT_TRUE(held.Done(5));

  // What was handed over before the shutdown is served, then every worker is gone.
  Connections last;
  last.Release();
  for (int i = 0; i < 10; ++i)
    workers->enqueue(last.Job());
  workers->shutdown();
  EXPECT_TRUE(last.Done(10));
  EXPECT_EQ(workers->Threads(), 0u);
  EXPECT_EQ(tally.opened.load(), 15u);
  EXPECT_EQ(tally.open.load(), 0u);
  workers.reset();
}

}  // namespace
}  // namespace fpsclient::backend_testing
