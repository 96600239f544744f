#pragma once
// A data store on a fresh engine, pointed at a scripted login server, with one signed-in player
// at hand. Ban checks during play are off unless a test turns them on.

#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/account/login_user_info.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/platform/crypto/crypto.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient::datastore_testing {

inline constexpr const char* kSecretKey = "s3cret-Key";

// H(x) computed apart from the client's code: lower-case MD5 of x and the key.
inline std::string Hash(const std::string& x) {
  return crypto::ToHex(crypto::Md5(x + kSecretKey));
}

class DataStoreTest : public testing_support::EngineTest {
 protected:
  void SetUp() override { Start(nlohmann::json{{"checkBanInGame", false}}); }
  void TearDown() override {
    qn_DataBase::OnUpdateData->RemoveAllListeners();
    EngineTest::TearDown();
  }

  // A fresh engine whose frames are a quarter second, so engine times are exact.
  void Start(nlohmann::json loginSettings) {
    engine::EngineOptions options;
    options.frameTime = 0.25;
    Restart(options);
    engine::DeploymentSettings deployment;
    deployment.loginServer.hostPath = server.Url("/game");
    deployment.loginServer.secretKey = kSecretKey;
    deployment.loginSettings = std::move(loginSettings);
    engine().SetDeployment(deployment);
    engine().SetBuildList({{"Start", [](engine::Scene&) {}}, {"Menu", [](engine::Scene&) {}}});
    store = engine().CreateObject("DataBase")->AddComponent<qn_DataBase>();
  }

  static LoginUserInfo Player(LoginUserInfo::Status status = LoginUserInfo::Status::NormalUser) {
    LoginUserInfo info;
    info.LoginName = "ann";
    info.NickName = "Ann";
    info.ID = 42;
    info.Kills = 3;
    info.Deaths = 2;
    info.Score = 100;
    info.Coins = 100;
    info.PlayTime = 7440;
    info.IP = "10.0.0.7";
    info.metaData.emplace().rawData.WeaponsLoadouts = "1,2";
    info.UserStatus = status;
    return info;
  }

  void SignIn(LoginUserInfo info = Player()) {
    store->OnLogin(std::move(info));
    store->CacheAccessToken = "pw";
  }

  // Counts the update events and keeps the record each one carried.
  void CountUpdates() {
    updateListener = qn_DataBase::OnUpdateData->AddListener([this](const LoginUserInfo& user) {
      ++updates;
      lastUpdate = user;
    });
  }

  // A log line of that level holding the text.
  bool LoggedAt(engine::LogLevel level, const std::string& text) const {
    for (const auto& e : logs_->entries) {
      if (e.level == level && e.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string Path(const std::string& script) const { return "/game/" + script + ".php"; }

  testing_support::ScriptedServer server;
  qn_DataBase* store = nullptr;
  int updates = 0;
  LoginUserInfo lastUpdate;
  engine::Subscription updateListener;
};

}  // namespace fpsclient::datastore_testing
