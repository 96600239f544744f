/*
 * Put stores a secret with its expiry under a key and Use checks a guess against it, both under
 * one lock, so two threads racing with the right secret cannot both be accepted.
 */
#include "backend/code_book.h"

#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient::backend {

void CodeBook::Put(const std::string& key, const std::string& secret,
                   std::chrono::seconds lifetime) {
  std::lock_guard lock(mutex_);
  auto now = now_();
  // Drop what has expired, so abandoned registrations do not pile up.
  std::erase_if(entries_, [&](const auto& item) { return item.second.expires <= now; });
  entries_[key] = Entry{secret, now + lifetime, 0};
}

CodeBook::Check CodeBook::Use(const std::string& key, const std::string& secret) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return Check::Missing;
  if (it->second.expires <= now_()) {
    entries_.erase(it);
    return Check::Missing;
  }
  if (!crypto::ConstantTimeEqual(it->second.secret, secret)) {
    // The fifth wrong guess erases the entry, so even the right secret then gets Missing.
    if (++it->second.wrongGuesses >= kMaxWrongGuesses) entries_.erase(it);
    return Check::Wrong;
  }
  entries_.erase(it);
  return Check::Accepted;
}

}  // namespace fpsclient::backend
