/*
 * Runs a backend server inside this process and gives the client what it needs to reach it. The
 * constructor settles the two secrets and hands the server hooks that store codes and mails in
 * maps; Start then brings the server up, and PointAt copies its addresses and secrets into the
 * client's settings. CodeSentTo and MailTo read the maps back, while Call posts to the server over
 * HTTP. One mutex guards the stored messages, another the shared connection.
 */
#include "embedded_backend.h"

#include <httplib.h>

#include <utility>

#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/engine/json_text.h"

namespace fpsclient {

namespace {

std::string RandomSecret() {
  return crypto::ToHex(crypto::RandomBytes(16));
}

}  // namespace

engine::Error EngineError(const backend::Error& error) {
  switch (error.kind) {
    case backend::ErrorKind::Invalid:
    case backend::ErrorKind::Conflict:
      return {engine::ErrorCode::Malformed, error.message};
    case backend::ErrorKind::NotFound:
      return {engine::ErrorCode::Missing, error.message};
    case backend::ErrorKind::Failed:
      return {engine::ErrorCode::Io, error.message};
  }
  // Reached only by a value outside the listed kinds, which an enum can hold; it counts as an I/O
  // failure, as Failed does.
  return {engine::ErrorCode::Io, error.message};
}

EmbeddedBackend::EmbeddedBackend(const std::string& folder,
                                 std::function<void(const std::string&)> log,
                                 const engine::DeploymentSettings& client)
    // A deployment's own login secret key is kept, as its salt is (PointAt): what the phone
    // remembers, encrypted under both, then reads again at its next launch.
    : apiKey_(RandomSecret()),
      loginSecretKey_(client.loginServer.secretKey.empty() ? RandomSecret()
                                                           : client.loginServer.secretKey) {
  backend::Options options;
  options.dbPath = folder + "/backend.db";
  options.apiKey = apiKey_;
  options.loginSecretKey = loginSecretKey_;
  options.scripts = client.loginServer.scripts;
  options.log = std::move(log);
  // Both hooks capture `this`, so the object must stay at one address; its mutex members already
  // rule out copying and moving. A second code for the same number replaces the first.
  options.onOneTimeCode = [this](const std::string& phone, const std::string& code) {
    std::lock_guard lock(mutex_);
    codes_[phone] = code;
  };
  options.onMail = [this](const std::string& to, const std::string& text) {
    std::lock_guard lock(mutex_);
    mails_[to] = text;
  };
  server_ = std::make_unique<backend::LocalBackend>(std::move(options));
}

// Defined here, where httplib::Client is complete: unique_ptr needs the full type to delete it,
// and the header only declares it.
EmbeddedBackend::~EmbeddedBackend() = default;

engine::Result<void> EmbeddedBackend::Start() {
  if (auto started = server_->Start(); !started) return EngineError(started.error());
  return {};
}

void EmbeddedBackend::PointAt(engine::DeploymentSettings& client) const {
  client.apiBaseURL = server_->ApiBaseURL();
  client.apiKey = apiKey_;
  client.loginServer.hostPath = server_->LoginHostPath();
  client.loginServer.secretKey = loginSecretKey_;
  // The remembered sign-in is kept encrypted; a run without a salt of its own makes one up.
  if (client.encryptionSalt.empty()) {
    client.encryptionSalt = crypto::Base64Encode(crypto::RandomBytes(13));
  }
}

std::optional<std::string> EmbeddedBackend::CodeSentTo(const std::string& phone) const {
  std::lock_guard lock(mutex_);
  auto it = codes_.find(phone);
  if (it == codes_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> EmbeddedBackend::MailTo(const std::string& address) const {
  std::lock_guard lock(mutex_);
  auto it = mails_.find(address);
  if (it == mails_.end()) return std::nullopt;
  return it->second;
}

std::optional<nlohmann::json> EmbeddedBackend::Call(const std::string& endPoint,
                                                    nlohmann::json body) const {
  // Not mutex_, because the hooks may run on a backend thread during the request: they would wait
  // for mutex_ while this call waited for the answer.
  std::lock_guard lock(callMutex_);
  if (!client_) {
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    client_->set_connection_timeout(5);
    client_->set_read_timeout(10);
    client_->set_keep_alive(true);
  }
  // Replaces an apiKey the caller set. A null body becomes an object here, but an array or a text
  // makes the library throw.
  body["apiKey"] = apiKey_;
  auto answer = client_->Post("/api/" + endPoint, body.dump(), "application/json");
  if (!answer || answer->status != 200) return std::nullopt;
  auto doc = engine::json::Parse<nlohmann::json>(answer->body);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

}  // namespace fpsclient
