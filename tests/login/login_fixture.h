#pragma once
// The real login scene against a scripted login server on loopback: start it, drive it as a player
// does (support/screen_fixture.h), read what it shows and what the server received.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/scenes.h"
#include "support/screen_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient::login_testing {

inline constexpr const char* kSecret = "Kx9!loginSecret";
inline constexpr const char* kSalt = "ASNFZ4mrze/+3LqYdg==";  // 13 bytes

// H(x) computed apart from the client's code.
inline std::string Hash(const std::string& x) {
  return crypto::ToHex(crypto::Md5(x + kSecret));
}

// A sign-in reply of 16 fields for the account "ann" / "Ann" with the given status.
inline std::string SignInReply(int status = 0, const std::string& nick = "Ann") {
  return "success|ann|" + nick + "|3|2|100|3660|" + std::to_string(status) +
         "|42|bob/cy|250|10.0.0.9|ann@example.com|2026-01-01||";
}

class LoginTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    server.Answer(Path("init"), 200, "10.0.0.7|1.0");
    server.Answer(Path("banlist"), 200, "no");
    Start();
  }
  void TearDown() override {
    qn_DataBase::OnUpdateData->RemoveAllListeners();
    EngineTest::TearDown();
  }

  static std::string Path(const std::string& script) { return "/game/" + script + ".php"; }

  // A fresh engine on the same data folder (a new launch of the game) with these login settings,
  // the login scene loaded and its start sequence run.
  void Start(nlohmann::json loginSettings = nlohmann::json::object()) {
    server.ClearRequests();
    Restart();
    engine::DeploymentSettings deployment;
    deployment.loginServer.hostPath = server.Url("/game");
    deployment.loginServer.secretKey = kSecret;
    deployment.encryptionSalt = kSalt;
    loginSettings["checkBanInGame"] = false;
    deployment.loginSettings = std::move(loginSettings);
    engine().SetDeployment(deployment);
    engine().SetBuildList(GameScenes());
    engine().LoadScene(std::string("Login"));
    Idle();
  }

  bool Interactable(const std::string& path) {
    engine::GameObject* o = Object(path);
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    return b && b->interactable;
  }
  void SignIn(const std::string& name = "ann", const std::string& password = "pw-ann-1") {
    Type("SignInUserName", name);
    Type("SignInPassword", password);
    Tap("SignInAccount");
    Idle();
  }

  qn_LoginPro& login() { return *qn_LoginPro::Instance(); }
  qn_DataBase& store() { return *qn_DataBase::Instance(); }

  testing_support::ScriptedServer server;
};

}  // namespace fpsclient::login_testing
