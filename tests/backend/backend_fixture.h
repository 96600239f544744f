#pragma once
// A local backend on a free loopback port with its log, codes and mails captured, and small
// helpers that talk to it over real HTTP: JSON posts for the REST side, form posts for the
// login server.

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/local_backend.h"
#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient::backend_testing {

using nlohmann::json;

constexpr const char* kApiKey = "Qx7rKd4w";
constexpr const char* kSecret = "test-login-secret";

struct JsonAnswer {
  int http = 0;  // 0: no answer at all
  json body;
};

struct TextAnswer {
  int http = 0;
  std::string body;
};

// Lines, codes and mails the backend handed out; filled from its threads.
struct Captured {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::map<std::string, std::string> codes;  // phone -> last one-time code
  std::vector<std::pair<std::string, std::string>> mails;

  std::string Code(const std::string& phone) {
    std::lock_guard lock(mutex);
    return codes[phone];
  }
  std::string LastMailTo(const std::string& to) {
    std::lock_guard lock(mutex);
    for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
      if (it->first == to) return it->second;
    }
    return {};
  }
  std::string Log() {
    std::lock_guard lock(mutex);
    std::string all;
    for (auto& line : lines)
      all += line + "\n";
    return all;
  }
};

inline backend::Options TestOptions(std::shared_ptr<Captured> captured) {
  backend::Options options;
  options.apiKey = kApiKey;
  options.loginSecretKey = kSecret;
  options.newVersionURL = "https://example.com/new";
  options.log = [captured](const std::string& line) {
    std::lock_guard lock(captured->mutex);
    captured->lines.push_back(line);
  };
  options.onOneTimeCode = [captured](const std::string& phone, const std::string& code) {
    std::lock_guard lock(captured->mutex);
    captured->codes[phone] = code;
  };
  options.onMail = [captured](const std::string& to, const std::string& text) {
    std::lock_guard lock(captured->mutex);
    captured->mails.emplace_back(to, text);
  };
  return options;
}

// H(x) as the game computes it, for ASCII text.
inline std::string H(const std::string& x) {
  return crypto::ToHex(crypto::Md5(x + kSecret));
}

class BackendTest : public ::testing::Test {
 protected:
  // Tests that need other options call Begin() themselves with Defaults() changed.
  void SetUp() override { Begin(Defaults()); }

  backend::Options Defaults() { return TestOptions(captured_); }

  void Begin(backend::Options options) {
    End();
    backend_ = std::make_unique<backend::LocalBackend>(std::move(options));
    const auto started = backend_->Start();
    ASSERT_TRUE(started) << started.error().message;
  }

  // The wallet of `phone`, or nothing when there is no such account; a failure of another kind
  // fails the test.
  std::optional<int> Balance(const std::string& phone) {
    const auto balance = backend_->WalletBalance(phone);
    if (balance) return *balance;
    EXPECT_EQ(balance.error().kind, backend::ErrorKind::NotFound) << balance.error().message;
    return std::nullopt;
  }

  void TearDown() override { End(); }
  // The backend's connections are kept for the whole run and its stop waits for them, so the
  // test's own client goes first.
  void End() {
    client_.reset();
    backend_.reset();
  }

  // One kept-alive client for the test's thread, and one for each other thread that goes, closing
  // its connection, when that thread ends: httplib's client is not for concurrent use.
  httplib::Client* Client() {
    if (std::this_thread::get_id() == testThread_) {
      if (!client_) client_ = NewClient();
      return client_.get();
    }
    thread_local std::unique_ptr<httplib::Client> client;
    thread_local int port = 0;
    if (!client || port != backend_->Port()) {
      port = backend_->Port();
      client = NewClient();
    }
    return client.get();
  }

  std::unique_ptr<httplib::Client> NewClient() {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", backend_->Port());
    client->set_read_timeout(10, 0);
    client->set_keep_alive(true);
    return client;
  }

  JsonAnswer Post(const std::string& endpoint, const json& body) {
    auto res = Client()->Post(("/api/" + endpoint).c_str(), body.dump(), "application/json");
    if (!res) return {};
    return {res->status, json::parse(res->body, nullptr, false)};
  }

  // The answer's status member, or -1 when there is none.
  int Status(const std::string& endpoint, const json& body) {
    auto answer = Post(endpoint, body);
    return answer.body.is_object() ? answer.body.value("status", -1) : -1;
  }

  TextAnswer Form(const std::string& script, const httplib::Params& fields) {
    auto res = Client()->Post(("/game/" + script + ".php").c_str(), fields);
    if (!res) return {};
    return {res->status, res->body};
  }

  TextAnswer Get(const std::string& path) {
    auto res = Client()->Get(path.c_str());
    if (!res) return {};
    return {res->status, res->body};
  }

  // A REST account through the real registration: code requested, read from the hook, verified.
  int RegisterRest(const std::string& phone, const std::string& password,
                   const std::string& fullName = "Test Player") {
    EXPECT_EQ(Status("requestOTP",
                     {{"apiKey", kApiKey}, {"phoneNumber", phone}, {"purpose", "register"}}),
              1);
    auto answer = Post("verifyOTP", VerifyBody(phone, captured_->Code(phone), password, fullName));
    EXPECT_EQ(answer.body.value("status", -1), 1) << answer.body;
    return answer.body["data"].value("userId", 0);
  }

  json VerifyBody(const std::string& phone, const std::string& code, const std::string& password,
                  const std::string& fullName = "Test Player") {
    return {{"apiKey", kApiKey},
            {"phoneNumber", phone},
            {"purpose", "register"},
            {"OTP", code},
            {"data",
             {{"fullName", fullName}, {"email", phone + "@example.com"}, {"password", password}}}};
  }

  json LoginRest(const std::string& phone, const std::string& password) {
    return Post("login", {{"apiKey", kApiKey}, {"phoneNumber", phone}, {"password", password}})
        .body;
  }

  // The userId a login answers, which later requests of that sign-in carry.
  int SignInRest(const std::string& phone, const std::string& password) {
    auto answer = LoginRest(phone, password);
    EXPECT_EQ(answer.value("status", -1), 1) << answer;
    return answer.contains("data") ? answer["data"].value("userId", 0) : 0;
  }

  // A login-server account, active at once.
  TextAnswer RegisterLogin(const std::string& name, const std::string& password,
                           const std::string& email = "none", const std::string& coins = "100") {
    return Form("register", {{"name", name},
                             {"nick", name + "Nick"},
                             {"password", password},
                             {"kills", "0"},
                             {"deaths", "0"},
                             {"score", "0"},
                             {"coins", coins},
                             {"email", email},
                             {"multiemail", "0"},
                             {"emailVerification", "1"},
                             {"uIP", "10.0.0.7"},
                             {"hash", H(name + password)}});
  }

  // The sign-in reply split at "|".
  std::vector<std::string> SignIn(const std::string& name, const std::string& password) {
    auto answer = Form("login", {{"name", name}, {"password", password}});
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
      auto at = answer.body.find('|', start);
      fields.push_back(answer.body.substr(start, at - start));
      if (at == std::string::npos) return fields;
      start = at + 1;
    }
  }

  std::shared_ptr<Captured> captured_ = std::make_shared<Captured>();
  std::unique_ptr<backend::LocalBackend> backend_;
  std::unique_ptr<httplib::Client> client_;
  std::thread::id testThread_ = std::this_thread::get_id();
};

}  // namespace fpsclient::backend_testing
