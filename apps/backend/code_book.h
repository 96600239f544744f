#pragma once
// Secrets that are good for one check within a lifetime: one-time codes, reset keys, e-mail
// verification tokens. Kept in memory only, never in the database. Thread-safe.
//
// A wrong guess does not use the secret up, but after kMaxWrongGuesses wrong guesses it is
// dropped, so guessing a 6-digit code is bounded. Putting a new secret under a key replaces the
// old one and its count. Lifetimes run on the clock the book is handed.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace fpsclient::backend {

class CodeBook {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxWrongGuesses = 5;

  enum class Check { Accepted, Wrong, Missing };  // Missing: none, expired or dropped

  // `now` is called under the book's lock, from any thread; none is the steady clock.
  explicit CodeBook(std::function<Clock::time_point()> now = Clock::now)
      : now_(now ? std::move(now) : Clock::now) {}

  void Put(const std::string& key, const std::string& secret, std::chrono::seconds lifetime);
  // Accepted uses the secret up.
  Check Use(const std::string& key, const std::string& secret);

 private:
  struct Entry {
    std::string secret;
    Clock::time_point expires;
    int wrongGuesses = 0;
  };
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace fpsclient::backend
