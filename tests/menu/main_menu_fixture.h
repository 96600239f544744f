#pragma once
// The real main-menu scene against a scripted API server on loopback: load it, type into its
// fields, press its buttons, run until idle, read its texts. Shared by the api and menu tests.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "menu/api_manager.h"
#include "menu/ui_manager.h"
#include "platform/engine/runner.h"
#include "platform/engine/widgets.h"
#include "scenes/scenes.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace testing_support {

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

class MainMenuTest : public EngineTest {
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

  void Idle() { ASSERT_TRUE(engine::RunUntilIdle(engine())); }

  engine::GameObject* Object(const std::string& path) {
    engine::GameObject* o = engine().Find(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    return o;
  }
  void Type(const std::string& field, const std::string& text) {
    engine::GameObject* o = Object(field);
    ASSERT_TRUE(o && o->activeInHierarchy()) << field << " is not shown";
    o->GetComponent<engine::InputField>()->text = text;
  }
  void Tap(const std::string& button) {
    engine::GameObject* o = Object(button);
    ASSERT_TRUE(o && o->activeInHierarchy()) << button << " is not shown";
    o->GetComponent<engine::Button>()->onClick.Invoke();
  }
  // The text of a text widget or input field.
  std::string Read(const std::string& path) {
    engine::GameObject* o = Object(path);
    if (!o) return "<missing>";
    if (auto* field = o->GetComponent<engine::InputField>()) return field->text;
    if (auto* text = o->GetComponent<engine::Text>()) return text->text;
    return "<no text>";
  }
  bool Shown(const std::string& path) {
    engine::GameObject* o = Object(path);
    return o && o->activeInHierarchy();
  }
  bool Enabled(const std::string& canvas) {
    engine::GameObject* o = Object(canvas);
    return o && o->GetComponent<engine::Canvas>()->enabled;
  }
  // The popup's text when it is shown, else the empty text.
  std::string Message() { return Shown("loginErrorPopup") ? Read("loginPromptText") : ""; }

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

}  // namespace testing_support
