#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/api_controller.h"
#include "menu/main_menu_fixture.h"
#include "menu/match_details.h"

namespace {

class MainMenuSceneTest : public testing_support::MainMenuTest {};

// The screen is driven by these names, so each reference must sit on the object of its name.
TEST_F(MainMenuSceneTest, EveryWidgetSitsOnAnObjectNamedAfterItsMember) {
  UIManager& ui = Ui();
  const std::vector<std::pair<const char*, engine::GameObject*>> members = {
      {"loginCanvas", ui.loginCanvas->gameObject()},
      {"userProfileCanvas", ui.userProfileCanvas->gameObject()},
      {"loginPanel", ui.loginPanel.get()},
      {"registerPanel", ui.registerPanel.get()},
      {"usernamePotrait", ui.usernamePotrait->gameObject()},
      {"phoneNumberText", ui.phoneNumberText->gameObject()},
      {"passwordText", ui.passwordText->gameObject()},
      {"fullNameText", ui.fullNameText->gameObject()},
      {"emailIdText", ui.emailIdText->gameObject()},
      {"OTPText", ui.OTPText->gameObject()},
      {"ForgotPasswordMailText", ui.ForgotPasswordMailText->gameObject()},
      {"passwordPotrait", ui.passwordPotrait->gameObject()},
      {"verifyOTPPanel", ui.verifyOTPPanel.get()},
      {"loginErrorPopup", ui.loginErrorPopup.get()},
      {"loginPromptText", ui.loginPromptText->gameObject()},
      {"loadingPopup", ui.loadingPopup.get()},
      {"forgotPasswordPopup", ui.forgotPasswordPopup.get()},
      {"newVersionPopup", ui.newVersionPopup.get()},
      {"profile_fullNameText", ui.profile_fullNameText->gameObject()},
      {"profile_balanceText", ui.profile_balanceText->gameObject()},
      {"profile_levelText", ui.profile_levelText->gameObject()},
      {"profile_gamesPlayedText", ui.profile_gamesPlayedText->gameObject()},
      {"matchDetailsParent", ui.matchDetailsParent.get()},
      {"beneficiaryNameText", ui.beneficiaryNameText->gameObject()},
      {"bankNameText", ui.bankNameText->gameObject()},
      {"bankAccountNumberText", ui.bankAccountNumberText->gameObject()},
      {"ifscCodeText", ui.ifscCodeText->gameObject()},
      {"amountText", ui.amountText->gameObject()},
  };
  for (auto& [name, object] : members) {
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->name, name);
    EXPECT_EQ(engine().Find(name), object) << name << " is the first object of that name";
  }
  ASSERT_TRUE(ui.matchDetailsPrefab);
  EXPECT_NE(APIController::Instance(), nullptr);
  EXPECT_NE(APIManager::Instance(), nullptr);
}

TEST_F(MainMenuSceneTest, TheControllerTakesItsAddressAndKeyFromTheDeployment) {
  EXPECT_EQ(APIController::Instance()->baseURL, server.Url("/api/"));
  EXPECT_EQ(APIController::Instance()->apiKey, testing_support::kApiKey);
}

TEST_F(MainMenuSceneTest, AMatchRowHoldsItsFiveTextsUnderTheirNames) {
  engine::GameObject* row = Ui().matchDetailsPrefab(Ui().matchDetailsParent.get());
  ASSERT_EQ(row->parent(), Ui().matchDetailsParent.get());
  auto* details = row->GetComponent<MatchDetails>();
  ASSERT_NE(details, nullptr);
  const std::vector<std::pair<const char*, engine::Text*>> texts = {
      {"winIndicatorText", details->winIndicatorText.get()},
      {"vsIndicatorText", details->vsIndicatorText.get()},
      {"winAmountText", details->winAmountText.get()},
      {"entryFeeText", details->entryFeeText.get()},
      {"playedOnText", details->playedOnText.get()},
  };
  for (auto& [name, text] : texts) {
    ASSERT_NE(text, nullptr) << name;
    EXPECT_EQ(row->Find(name), text->gameObject()) << name;
  }
}

// Each button is named after the operation it is bound to: pressing it must have that effect.
TEST_F(MainMenuSceneTest, EveryButtonIsBoundToTheOperationItIsNamedAfter) {
  server.Answer("/api/login", 200, R"({"status":0})");
  server.Answer("/api/requestOTP", 200, R"({"status":0})");
  server.Answer("/api/verifyOTP", 200, R"({"status":0})");
  server.Answer("/api/forgotPassword", 200, R"({"status":3})");
  server.Answer("/api/logout", 200, R"({"status":1})");
  UIManager& ui = Ui();
  for (auto* field :
       {&ui.usernamePotrait, &ui.passwordPotrait, &ui.phoneNumberText, &ui.passwordText,
        &ui.fullNameText, &ui.emailIdText, &ui.OTPText, &ui.ForgotPasswordMailText}) {
    (*field)->text = "x";
  }
  struct Case {
    const char* button;
    const char* endPoint;  // the request it sends, or what it opens
  };
  const Case sends[] = {
      {"OnLoginButtonClick", "/api/login"},   {"OnSignUpButtonClick", "/api/requestOTP"},
      {"VerifyOTPButton", "/api/verifyOTP"},  {"ForgotPassword", "/api/forgotPassword"},
      {"OnLogoutButtonClick", "/api/logout"},
  };
  for (const Case& c : sends) {
    Object(c.button)->parent()->SetActive(true);
    Tap(c.button);
    Idle();
    EXPECT_EQ(server.Count(c.endPoint), 1u) << c.button;
  }
  ui.amountText->text = "";
  Tap("Withdraw");
  EXPECT_EQ(Message(), "Please enter an amount");
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 1));
  Tap("LoadGame");
  EXPECT_EQ(Message(), "Deposit Rs. 20 or more to play");
  ui.newversionURL = "https://example.com/v6";
  ui.newVersionPopup->SetActive(true);
  Tap("NewVersionOpen");
  Tap("OpenWebSite");
  Tap("SendMail");
  EXPECT_EQ(engine().application().openedURLs(),
            (std::vector<std::string>{"https://example.com/v6", "https://example.com/",
                                      "mailto:support@example.com"}));
  Tap("QuitApp");
  EXPECT_TRUE(engine().application().quitRequested());
}

}  // namespace
