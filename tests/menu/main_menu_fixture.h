#pragma once
// The real main-menu scene against a scripted API server on loopback: load it, drive it as a player
// does (support/screen_fixture.h), read its texts. Shared by the api and menu tests.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "fpsclient/menu/api_manager.h"
#include "fpsclient/menu/ui_manager.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/scenes.h"
#include "support/screen_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient::testing_support {

constexpr const char* kApiKey = "Qx7rKd4w";

inline std::string LoginAnswer(int walletPoints, int status = 1) {
  return nlohmann::json{{"status", status},
                        {"data",
                         {{"userId", 42},
                          {"fullName", "Asha Rao"},
                          {"phoneNumber", "9876543210"},
                          {"email", "asha@example.com"},
                          {"walletPoints", walletPoints},
                          {"level", "Gold"},
                          {"gamesPlayed", 7}}}}
      .dump();
}

class MainMenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    server.Answer("/api/gameVersionCheck", 200, R"({"status":1})");
    server.Answer("/api/gamesPlayedByUserGameIdM", 200, R"({"status":1,"data":[]})");
    engine::DeploymentSettings deployment;
    deployment.apiBaseURL = server.Url("/api/");
    deployment.apiKey = kApiKey;
    deployment.webSiteURL = "https://example.com/";
    deployment.supportEmail = "support@example.com";
    engine().SetDeployment(deployment);
    engine().SetBuildList(GameScenes());
    engine().LoadScene(1);
    Idle();
  }

  bool Enabled(const std::string& canvas) {
    engine::GameObject* o = Object(canvas);
    return o && o->GetComponent<engine::Canvas>()->enabled;
  }
  // The popup's text when it is shown, else the empty text.
  std::string Message() { return Shown("loginErrorPopup") ? Text("loginPromptText") : ""; }

  APIManager& Api() { return *APIManager::Instance(); }
  UIManager& Ui() { return *UIManager::Instance(); }

  // The body of the only request to an endpoint, as JSON.
  nlohmann::json OnlyRequest(const std::string& endPoint) {
    auto requests = server.RequestsTo("/api/" + endPoint);
    EXPECT_EQ(requests.size(), 1u) << endPoint;
    if (requests.empty()) return nullptr;
    return nlohmann::json::parse(requests.back().body, nullptr, false);
  }

  void SignIn(int walletPoints) {
    server.Answer("/api/login", 200, LoginAnswer(walletPoints));
    Type("usernamePotrait", "9876543210");
    Type("passwordPotrait", "s3cret!");
    Tap("OnLoginButtonClick");
    Idle();
    ASSERT_TRUE(Api().isUserLoggedIn);
    server.ClearRequests();
  }

  ScriptedServer server;
};

}  // namespace fpsclient::testing_support
