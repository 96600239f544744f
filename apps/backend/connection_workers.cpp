#include "backend/connection_workers.h"

#include <sys/resource.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace fpsclient::backend {

namespace {

// Workers at the least, whatever the limit says, and at the most when there is no limit.
constexpr std::size_t kFewest = 32;
constexpr std::size_t kNoLimit = 65536;

}  // namespace

std::size_t ConnectionWorkers::MostForOpenFiles() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kNoLimit;
  return std::clamp<std::size_t>(files.rlim_cur, kFewest, kNoLimit);
}

ConnectionWorkers::ConnectionWorkers(ConnectionTally& tally, std::size_t most,
                                     std::chrono::milliseconds idleLife)
    : tally_(tally), most_(std::max<std::size_t>(most, 1)), idleLife_(idleLife) {}

ConnectionWorkers::~ConnectionWorkers() {
  shutdown();
}

void ConnectionWorkers::enqueue(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  JoinFinished(lock);
  jobs_.push_back(std::move(job));
  ++tally_.opened;
  const std::size_t open = ++tally_.open;
  if (open > tally_.mostOpen) tally_.mostOpen = open;
  if (idle_ >= jobs_.size()) {
    jobReady_.notify_one();
    return;
  }
  // At the bound the job waits for the first worker whose connection ends.
  if (workers_.size() >= most_) return;
  auto self = workers_.emplace(workers_.end());
  try {
    // The worker's first step takes the lock, so it finds its own entry filled in.
    *self = std::thread([this, self] { Work(self); });
  } catch (const std::system_error&) {
    // No thread to be had (the system's limit): the job waits as it does at the bound.
    workers_.erase(self);
  }
}

void ConnectionWorkers::Work(std::list<std::thread>::iterator self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    jobReady_.wait_for(lock, idleLife_, [&] { return !jobs_.empty() || shutdown_; });
    --idle_;
    if (jobs_.empty()) break;  // idle for its whole life, or shut down
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes before the connection counts as closed
    lock.lock();
    --tally_.open;
  }
  finished_.splice(finished_.end(), workers_, self);
  workerEnded_.notify_all();
}

void ConnectionWorkers::shutdown() {
  std::unique_lock lock(mutex_);
  shutdown_ = true;
  jobReady_.notify_all();
  workerEnded_.wait(lock, [&] { return workers_.empty(); });
  JoinFinished(lock);
  // Jobs that found no thread run here; the server is stopping, so each closes its connection.
  while (!jobs_.empty()) {
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    --tally_.open;
  }
}

std::size_t ConnectionWorkers::Threads() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void ConnectionWorkers::JoinFinished(std::unique_lock<std::mutex>& lock) {
  if (finished_.empty()) return;
  std::list<std::thread> ended = std::move(finished_);
  finished_.clear();
  // An ended worker needs the lock no more; its thread is joined outside it all the same.
  lock.unlock();
  for (std::thread& t : ended)
    t.join();
  lock.lock();
}

}  // namespace fpsclient::backend
