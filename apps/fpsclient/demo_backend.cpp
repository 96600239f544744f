/*
 * Runs a local backend on a database in the given folder, with secrets drawn anew for each object,
 * and lets the caller act as a second client of it. One-time codes arrive through a hook and are
 * kept by phone number under a mutex until CodeSentTo reads them. Call posts JSON to the port the
 * server reports.
 */
#include "demo_backend.h"

#include <httplib.h>

#include "platform/crypto/crypto.h"

namespace {

std::string RandomSecret() {
  return crypto::ToHex(crypto::RandomBytes(16));
}

}  // namespace

DemoBackend::DemoBackend(const std::string& folder, DemoPrinter& printer)
    : apiKey_(RandomSecret()), loginSecretKey_(RandomSecret()) {
  backend::Options options;
  options.dbPath = folder + "/backend.db";
  options.apiKey = apiKey_;
  options.loginSecretKey = loginSecretKey_;
  options.log = [&printer](const std::string& line) { printer.Backend(line); };
  options.onOneTimeCode = [this](const std::string& phone, const std::string& code) {
    std::lock_guard lock(mutex_);
    // A newer code for the same number replaces the older one.
    codes_[phone] = code;
  };
  server_ = std::make_unique<backend::LocalBackend>(std::move(options));
}

bool DemoBackend::Start(std::string* error) {
  return server_->Start(error);
}

std::optional<std::string> DemoBackend::CodeSentTo(const std::string& phone) const {
  std::lock_guard lock(mutex_);
  auto it = codes_.find(phone);
  if (it == codes_.end()) return std::nullopt;
  return it->second;
}

std::optional<nlohmann::json> DemoBackend::Call(const std::string& endPoint,
                                                nlohmann::json body) const {
  httplib::Client client("127.0.0.1", server_->Port());
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  body["apiKey"] = apiKey_;
  auto answer = client.Post("/api/" + endPoint, body.dump(), "application/json");
  // A failed connection, another HTTP status and a body that is not JSON all give nullopt.
  if (!answer || answer->status != 200) return std::nullopt;
  auto doc = nlohmann::json::parse(answer->body, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}
