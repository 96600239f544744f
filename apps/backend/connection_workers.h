#pragma once
// The server's workers. cpp-httplib serves a kept-alive connection on one worker for the
// connection's whole life, so with a fixed pool every connection beyond its size waits until
// another closes: a minute idle, for a client that keeps its own, as a swarm's players do. Here
// each connection gets a worker at once: an idle one when there is one, else a new thread, up to
// a bound that follows the process's open-files limit (each connection holds a file, so past
// that bound no connection could be accepted anyway). A worker left idle for a while ends, so the
// threads of a swarm do not outlive it.
//
// The library calls enqueue() from its listening thread and shutdown() once, when it stops.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace fpsclient::backend {

// What the workers served, kept apart from them: the server makes its queue when it begins to
// listen and drops it when it stops, and the closing line is written after that.
struct ConnectionTally {
  std::atomic<std::size_t> opened{0};    // connections handed to the workers in all
  std::atomic<std::size_t> open{0};      // being served now, or waiting for a worker
  std::atomic<std::size_t> mostOpen{0};  // the most open at once
};

class ConnectionWorkers : public httplib::TaskQueue {
 public:
  // The most workers the open-files limit leaves room for.
  static std::size_t MostForOpenFiles();

  ConnectionWorkers(ConnectionTally& tally, std::size_t most = MostForOpenFiles(),
                    std::chrono::milliseconds idleLife = std::chrono::seconds(30));
  ~ConnectionWorkers() override;  // shuts down first
  ConnectionWorkers(const ConnectionWorkers&) = delete;
  ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

  void enqueue(std::function<void()> job) override;
  // Serves every job handed over, then ends the workers and waits for them.
  void shutdown() override;

  std::size_t Threads() const;  // the workers now, busy or idle

 private:
  void Work(std::list<std::thread>::iterator self);
  void JoinFinished(std::unique_lock<std::mutex>& lock);

  ConnectionTally& tally_;
  const std::size_t most_;
  const std::chrono::milliseconds idleLife_;
  mutable std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable workerEnded_;
  std::deque<std::function<void()>> jobs_;
  std::list<std::thread> workers_;   // running
  std::list<std::thread> finished_;  // ended, to be joined
  std::size_t idle_ = 0;             // workers waiting for a job
  bool shutdown_ = false;
};

}  // namespace fpsclient::backend
