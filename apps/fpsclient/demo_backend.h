#pragma once
// The local backend as the demo runs it: a fresh database in a folder of the demo's, random
// secrets, and the development hooks that stand in for the text message, so the demo reads a
// one-time code the way a player reads it off the phone. Its console goes to the demo's printer.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local_backend.h"
#include "demo_printer.h"

class DemoBackend {
 public:
  DemoBackend(const std::string& folder, DemoPrinter& printer);

  bool Start(std::string* error);
  backend::LocalBackend& server() { return *server_; }
  const std::string& apiKey() const { return apiKey_; }
  const std::string& loginSecretKey() const { return loginSecretKey_; }

  // The last one-time code the backend sent to the phone number.
  std::optional<std::string> CodeSentTo(const std::string& phone) const;
  // One request of the operator's API as another player's phone sends it, with the API key set;
  // the answer, or nullopt when the exchange failed.
  std::optional<nlohmann::json> Call(const std::string& endPoint, nlohmann::json body) const;

 private:
  std::string apiKey_;
  std::string loginSecretKey_;
  std::unique_ptr<backend::LocalBackend> server_;
  mutable std::mutex mutex_;  // the codes arrive on the backend's threads
  std::map<std::string, std::string> codes_;
};
