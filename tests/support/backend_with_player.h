#pragma once
// A local backend on loopback with one registered REST player, for tests that drive the client's
// screens against it: Asha Rao, phone 9000000001, password "pw-1234", a wallet of Rs. 75.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "backend/local_backend.h"

namespace fpsclient::testing_support {

inline const backend::RestAccount kAsha{.phone = "9000000001",
                                        .fullName = "Asha Rao",
                                        .email = "asha@example.com",
                                        .password = "pw-1234",
                                        .rupees = 75};

// Starts the backend on the options (their log quietened) into `server` and registers kAsha;
// a test failure, and `server` left as started, when either is refused.
inline void StartBackendWithPlayer(backend::Options options,
                                   std::unique_ptr<backend::LocalBackend>& server) {
  options.log = [](const std::string&) {};
  server = std::make_unique<backend::LocalBackend>(std::move(options));
  const auto started = server->Start();
  ASSERT_TRUE(started) << started.error().message;
  const auto added = server->AddAccount(kAsha);
  ASSERT_TRUE(added) << added.error().message;
}

}  // namespace fpsclient::testing_support
