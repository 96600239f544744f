// The backend's own promises: loopback only, secrets required, and no password ever stored or
// logged in the clear.

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "backend_fixture.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient::backend_testing {
namespace {

TEST(LocalBackendOptions, StartRefusesAnyHostButLoopbackAndMissingSecrets) {
  auto captured = std::make_shared<Captured>();
  using enum backend::ErrorKind;
  struct Case {
    const char* what;
    std::function<void(backend::Options&)> change;
    std::optional<backend::ErrorKind> refused;  // nothing: it starts
  };
  const Case cases[] = {
      {"the defaults", [](backend::Options&) {}, std::nullopt},
      {"another loopback address", [](backend::Options& o) { o.host = "127.0.0.2"; }, std::nullopt},
      {"every address", [](backend::Options& o) { o.host = "0.0.0.0"; }, Invalid},
      {"a LAN address", [](backend::Options& o) { o.host = "192.168.1.10"; }, Invalid},
      {"a host name", [](backend::Options& o) { o.host = "example.com"; }, Invalid},
      {"no API key", [](backend::Options& o) { o.apiKey.clear(); }, Invalid},
      {"no login secret", [](backend::Options& o) { o.loginSecretKey.clear(); }, Invalid},
      {"an unknown URL type",
       [](backend::Options& o) {
         o.scripts = {{"Logon", "x"}};
       },
       Invalid},
      {"one script for two types",
       [](backend::Options& o) {
         o.scripts = {{"Ban", "login"}};
       },
       Invalid},
      {"a database in a folder that is not there",
       [](backend::Options& o) { o.dbPath = "/nonexistent-folder/backend.db"; }, Failed},
  };
  for (const Case& c : cases) {
    auto options = TestOptions(captured);
    c.change(options);
    backend::LocalBackend backend(options);
    const auto started = backend.Start();
    ASSERT_EQ(static_cast<bool>(started), !c.refused) << c.what;
    if (!c.refused) {
      const auto again = backend.Start();
      ASSERT_FALSE(again) << c.what;
      EXPECT_EQ(again.error().kind, Conflict) << c.what << ": a second start";
      continue;
    }
    EXPECT_EQ(started.error().kind, *c.refused) << c.what << ": " << started.error().message;
    EXPECT_FALSE(started.error().message.empty()) << c.what;
  }
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The database file lives in a fresh folder, so every file SQLite writes beside it is read.
class LocalBackendStorage : public BackendTest {
 protected:
  void SetUp() override {
    dbPath_ = folder_.path() + "/backend.db";
    auto options = Defaults();
    options.dbPath = dbPath_;
    Begin(options);
  }
  void TearDown() override { End(); }
  engine::TempFolder folder_{"backend-test-"};
  std::string dbPath_;
};

TEST_F(LocalBackendStorage, NoPasswordIsStoredOrLoggedInTheClear) {
  const std::vector<std::string> passwords = {"Rest-Zebra-7781", "Rest-Reset-4410",
                                              "Login-Heron-9932", "Login-Change-2291",
                                              "Login-Reset-6675"};
  // The passwords' whole life through real requests: registration, login, reset and change on
  // both servers.
  RegisterRest("9990", passwords[0]);
  ASSERT_EQ(LoginRest("9990", passwords[0]).value("status", -1), 1);
  ASSERT_EQ(Status("forgotPassword", {{"apiKey", kApiKey}, {"email", "9990@example.com"}}), 1);
  std::smatch link;
  std::string mail = captured_->LastMailTo("9990@example.com");
  ASSERT_TRUE(std::regex_search(mail, link, std::regex("user=(\\d+)&token=(\\w+)")));
  httplib::Params reset = {{"user", link[1]}, {"token", link[2]}, {"password", passwords[1]}};
  ASSERT_EQ(Client()->Post("/api/resetPassword", reset)->status, 200);
  ASSERT_EQ(LoginRest("9990", passwords[1]).value("status", -1), 1);

  ASSERT_EQ(RegisterLogin("heron", passwords[2], "heron@example.com").body, "success");
  std::string id = SignIn("heron", passwords[2]).at(8);
  ASSERT_EQ(
      Form("changepassword",
           {{"id", id}, {"password", passwords[2]}, {"newpassword", passwords[3]}, {"hash", H(id)}})
          .body,
      "success");
  ASSERT_EQ(Form("resetpassword", {{"name", "heron"},
                                   {"email", "heron@example.com"},
                                   {"key", "LS-12345678"},
                                   {"step", "1"},
                                   {"hash", H("heron@example.com")}})
                .body,
            "success");
  ASSERT_EQ(Form("resetpassword", {{"name", "heron"},
                                   {"password", passwords[4]},
                                   {"key", "LS-12345678"},
                                   {"step", "2"},
                                   {"hash", H("heron")}})
                .body,
            "success");
  ASSERT_EQ(SignIn("heron", passwords[4]).at(0), "success");
  client_.reset();
  backend_->Stop();

  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    std::string bytes = ReadAll(entry.path());
    ++files;
    for (const auto& password : passwords) {
      EXPECT_EQ(bytes.find(password), std::string::npos) << password << " in " << entry.path();
    }
  }
  EXPECT_GE(files, 1u);
  std::string log = captured_->Log();
  for (const auto& password : passwords)
    EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_NE(ReadAll(dbPath_).find("pbkdf2-sha256$"), std::string::npos)
      << "the accounts are in the file, as salted hashes";
}

// A swarm's players keep their connections open for the whole run. Every one of them is served at
// once: none waits for another player's connection to close or idle out. Each signs in, reads its
// profile and wallet from the answer and its games, and keeps its connection until all are
// served; the closing line counts them.
TEST_F(LocalBackendStorage, ManyKeptAliveConnectionsAreServedAtOnceAndCounted) {
  constexpr int kAccounts = 4;
  constexpr int kPerAccount = 64;  // connections of one account at once
  constexpr int kConnections = kAccounts * kPerAccount;
  std::vector<backend::RestAccount> accounts;
  for (int i = 0; i < kAccounts; ++i) {
    accounts.push_back({"95" + std::to_string(10000 + i), "Player " + std::to_string(i),
                        "swarm" + std::to_string(i) + "@example.com", "pw-" + std::to_string(i),
                        i});
  }
  const auto seeded = backend_->AddAccounts(accounts);
  ASSERT_TRUE(seeded) << seeded.error().message;

  // One connection of each account signs in (a password hash is ~40 ms of a core, far more in a
  // sanitizer build, and 256 at once on a loaded two-core machine outran the client's time-out);
  // every connection then reads its account's games and stays open until all have been served.
  std::vector<std::promise<int>> signedIn(kAccounts);
  std::vector<std::shared_future<int>> userIds;
  for (auto& p : signedIn)
    userIds.push_back(p.get_future().share());
  std::latch allServed(kConnections);
  std::mutex failuresMutex;
  std::vector<std::string> failures;
  std::vector<std::thread> players;
  for (int c = 0; c < kConnections; ++c) {
    players.emplace_back([&, c] {
      const int a = c % kAccounts;
      const bool signsIn = c < kAccounts;
      auto fail = [&](const std::string& what) {
        std::lock_guard lock(failuresMutex);
        failures.push_back("connection " + std::to_string(c) + ": " + what);
      };
      if (signsIn) {
        const json login = LoginRest(accounts[a].phone, accounts[a].password);
        const json data = login.is_object() ? login.value("data", json()) : json();
        if (!data.is_object() || data.value("walletPoints", -1) != a) fail("login " + login.dump());
        signedIn[a].set_value(data.is_object() ? data.value("userId", 0) : 0);
      }
      const int id = userIds[a].get();
      const json games =
          Post("gamesPlayedByUserGameIdM", {{"apiKey", kApiKey}, {"userId", id}, {"gameId", 3}})
              .body;
      if (!games.is_object() || games.value("status", -1) != 1) fail("games " + games.dump());
      allServed.arrive_and_wait();
      if (signsIn && Status("logout", {{"apiKey", kApiKey}, {"userId", id}}) != 1) fail("logout");
    });
  }
  for (std::thread& t : players)
    t.join();
  ASSERT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();

  const backend::Traffic served = backend_->Served();
  EXPECT_EQ(served.requests, kConnections + 2u * kAccounts);
  EXPECT_EQ(served.connections, static_cast<std::size_t>(kConnections));
  EXPECT_EQ(served.opened, static_cast<std::size_t>(kConnections));
  EXPECT_EQ(served.mostOpen, static_cast<std::size_t>(kConnections)) << "all open at once";
  backend_->Stop();
  const std::regex closing(
      "local backend stopped \\(264 requests on 256 connections in [0-9.]+ s, [0-9]+ requests a "
      "second; 256 connections opened in all, at most 256 open at once\\)");
  const std::string log = captured_->Log();
  EXPECT_TRUE(std::regex_search(log, closing)) << log.substr(log.rfind("local backend"));
}

}  // namespace
}  // namespace fpsclient::backend_testing
