#pragma once
// The local backend inside the program, as the demo and `run --local-backend` start it: a fresh
// database in a folder of the caller's, random secrets, and the development hooks that stand in
// for the text message, so a one-time code is read the way a player reads it off the phone.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local_backend.h"
#include "fpsclient/platform/engine/deployment_settings.h"
#include "fpsclient/platform/engine/result.h"

namespace httplib {
class Client;
}

namespace fpsclient {

// The backend's failure as the client's: the servers keep their own error type, since they may
// not include the client's folders.
engine::Error EngineError(const backend::Error& error);

class EmbeddedBackend {
 public:
  // `log` gets the backend's console lines, on its threads; the script names are the client's.
  EmbeddedBackend(const std::string& folder, std::function<void(const std::string&)> log,
                  const engine::DeploymentSettings& client);

  ~EmbeddedBackend();

  engine::Result<void> Start();
  // The client's settings pointed at this backend: its addresses and its secrets.
  void PointAt(engine::DeploymentSettings& client) const;
  backend::LocalBackend& server() { return *server_; }
  const std::string& apiKey() const { return apiKey_; }
  const std::string& loginSecretKey() const { return loginSecretKey_; }

  // The last one-time code the backend sent to the phone number.
  std::optional<std::string> CodeSentTo(const std::string& phone) const;
  // The text of the last mail sent to the address (reset keys, verification links).
  std::optional<std::string> MailTo(const std::string& address) const;
  // One request of the operator's API as another player's phone sends it, with the API key set;
  // the answer, or nullopt when the exchange failed. The calls share one kept-alive connection.
  std::optional<nlohmann::json> Call(const std::string& endPoint, nlohmann::json body) const;

 private:
  std::string apiKey_;
  std::string loginSecretKey_;
  std::unique_ptr<backend::LocalBackend> server_;
  mutable std::mutex mutex_;  // the codes arrive on the backend's threads
  std::map<std::string, std::string> codes_;
  std::map<std::string, std::string> mails_;
  mutable std::mutex callMutex_;  // the HTTP library's client is for one caller at a time
  mutable std::unique_ptr<httplib::Client> client_;
};

}  // namespace fpsclient
