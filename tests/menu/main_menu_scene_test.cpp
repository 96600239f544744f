/*
 * These tests check how the main-menu scene is put together: which object each UIManager reference
 * sits on, which operation each button runs, and which popup takes the taps of what lies under it.
 * The fixture loads the scene against a scripted server, so a button's effect is read from the
 * requests that arrive, the message shown or the URLs opened. Tests about covering ask
 * engine::CheckTap whether a finger could reach the button. The others go through the fixture's
 * Tap, opening a button's parent panel first where it may be hidden.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpsclient/api/api_controller.h"
#include "fpsclient/menu/match_details.h"
#include "fpsclient/platform/engine/tap_check.h"
#include "menu/main_menu_fixture.h"

namespace fpsclient {

namespace {

class MainMenuSceneTest : public testing_support::MainMenuTest {
 protected:
  // A finger's tap: the button's operation runs only when the tap reaches it.
  engine::TapCheck FingerTap(const std::string& button) {
    // A name with no object behind it is reported as an Inactive stop carrying that name, so a
    // test fails with a reason instead of dereferencing null.
    engine::GameObject* o = Object(button);
    if (!o) return {engine::TapCheck::Stop::Inactive, button};
    // The check comes before the operation runs, because the operation may itself open a popup
    // over the button. Checked afterwards, a first tap on OnLoginButtonClick would read as covered
    // by loadingPopup.
    const engine::TapCheck tap = engine::CheckTap(*o);
    if (tap.reaches()) o->GetComponent<engine::Button>()->onClick.Invoke();
    return tap;
  }
};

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
  // Having the right name is not enough: a second object of the same name found earlier would
  // receive what a test types or taps, so Find must return this very object. The null check is an
  // ASSERT because the next line reads the object's name.
  for (auto& [name, object] : members) {
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->name, name);
    EXPECT_EQ(engine().Find(name), object) << name << " is the first object of that name";
  }
  // The prefab is a callable that builds a row under a given parent, so this asks only that one
  // has been set.
  ASSERT_TRUE(ui.matchDetailsPrefab);
  EXPECT_NE(APIController::Instance(), nullptr);
  EXPECT_NE(APIManager::Instance(), nullptr);
}

// SetUp gives the engine its deployment before loading the scene, so the controller can pick these
// values up while the scene loads. The address is the scripted server's own, which is why the
// other tests' requests arrive there.
TEST_F(MainMenuSceneTest, TheControllerTakesItsAddressAndKeyFromTheDeployment) {
  EXPECT_EQ(APIController::Instance()->baseURL, server.Url("/api/"));
  EXPECT_EQ(APIController::Instance()->apiKey, testing_support::kApiKey);
}

TEST_F(MainMenuSceneTest, AMatchRowHoldsItsFiveTextsUnderTheirNames) {
  // Calling the prefab with a parent builds one row under it, with no match data needed from the
  // server.
  engine::GameObject* row = Ui().matchDetailsPrefab(Ui().matchDetailsParent.get());
  ASSERT_EQ(row->parent(), Ui().matchDetailsParent.get());
  auto* details = row->GetComponent<MatchDetails>();
  ASSERT_NE(details, nullptr);
  // The texts are compared by identity: the object found by name inside the row must be the one
  // the MatchDetails reference points to, so a reference wired to a sibling text fails.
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
  // The answers carry little more than a status, since for these five buttons the test only counts
  // the requests that reach each endpoint.
  server.Answer("/api/login", 200, R"({"status":0})");
  server.Answer("/api/requestOTP", 200, R"({"status":0})");
  server.Answer("/api/verifyOTP", 200, R"({"status":0})");
  server.Answer("/api/forgotPassword", 200, R"({"status":3})");
  server.Answer("/api/logout", 200, R"({"status":1})");
  UIManager& ui = Ui();
  // Every input gets some text, because a blank one would be caught on the screen and its button
  // would send nothing.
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
    // Some of these buttons sit in panels that are hidden when the menu opens, so the parent is
    // switched on before the tap.
    Object(c.button)->parent()->SetActive(true);
    Tap(c.button);
    Idle();
    EXPECT_EQ(server.Count(c.endPoint), 1u) << c.button;
  }
  // Withdraw is recognised by its first complaint, the one for an empty amount, so no bank details
  // or balance are needed.
  ui.amountText->text = "";
  Tap("Withdraw");
  EXPECT_EQ(Message(), "Please enter an amount");
  // With the tutorial marked as done, LoadGame goes on to the entry-fee check instead of loading
  // TutorialMode, and the fee message shows which operation ran.
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 1));
  Tap("LoadGame");
  EXPECT_EQ(Message(), "Deposit Rs. 20 or more to play");
  // The scripted version check answers with a status alone, so the test supplies the download
  // address and opens the popup itself.
  ui.newversionURL = "https://example.com/v6";
  ui.newVersionPopup->SetActive(true);
  Tap("NewVersionOpen");
  Tap("OpenWebSite");
  Tap("SendMail");
  // The URLs accumulate in the order of the three taps, so one comparison covers all three buttons
  // and would also show an extra opening.
  EXPECT_EQ(engine().application().openedURLs(),
            (std::vector<std::string>{"https://example.com/v6", "https://example.com/",
                                      "mailto:support@example.com"}));
  Tap("QuitApp");
  EXPECT_TRUE(engine().application().quitRequested());
}

// The popups of the main menu each cover the screen or popup they are shown over: a tap reaches
// only the topmost.
TEST_F(MainMenuSceneTest, EachPopupTakesTheTapsMeantForWhatItCovers) {
  UIManager& ui = Ui();
  using Panels = std::vector<engine::GameObject*>;
  // Each case lists its panels from the lowest to the topmost. Together the cases fix the order
  // forgotPasswordPopup, loginErrorPopup, loadingPopup, newVersionPopup: an error can be closed
  // over the forgotten-password popup but not under the loading popup, while a new version can be
  // opened even while loading.
  struct Case {
    Panels shown;
    const char* button;
    const char* coveredBy;  // nullptr: the tap reaches the button
  } cases[] = {
      {{}, "OnLoginButtonClick", nullptr},
      {{ui.loadingPopup.get()}, "OnLoginButtonClick", "loadingPopup"},
      {{ui.loadingPopup.get()}, "ShowRegisterPanel", "loadingPopup"},
      {{ui.loginErrorPopup.get()}, "OnLoginButtonClick", "loginErrorPopup"},
      {{ui.loginErrorPopup.get()}, "CloseLoginErrorPopup", nullptr},
      {{ui.loginErrorPopup.get(), ui.loadingPopup.get()}, "CloseLoginErrorPopup", "loadingPopup"},
      {{ui.loadingPopup.get(), ui.newVersionPopup.get()}, "NewVersionOpen", nullptr},
      {{ui.loadingPopup.get(), ui.newVersionPopup.get()}, "QuitApp", nullptr},
      {{ui.newVersionPopup.get()}, "ShowForgotPasswordPopup", "newVersionPopup"},
      {{ui.forgotPasswordPopup.get()}, "ShowRegisterPanel", "forgotPasswordPopup"},
      {{ui.forgotPasswordPopup.get()}, "ForgotPassword", nullptr},
      {{ui.forgotPasswordPopup.get(), ui.loginErrorPopup.get()},
       "ForgotPassword",
       "loginErrorPopup"},
      {{ui.forgotPasswordPopup.get(), ui.loginErrorPopup.get()}, "CloseLoginErrorPopup", nullptr},
      {{ui.registerPanel.get(), ui.verifyOTPPanel.get()}, "OnSignUpButtonClick", "verifyOTPPanel"},
      {{ui.registerPanel.get(), ui.verifyOTPPanel.get()}, "VerifyOTPButton", nullptr},
  };
  // Every panel that a case can open has to be in this list, or it would stay open and cover the
  // buttons of later cases.
  const Panels all = {ui.loadingPopup.get(),    ui.loginErrorPopup.get(),
                      ui.newVersionPopup.get(), ui.forgotPasswordPopup.get(),
                      ui.registerPanel.get(),   ui.verifyOTPPanel.get()};
  for (const Case& c : cases) {
    for (engine::GameObject* panel : all)
      panel->SetActive(false);
    std::string shown;
    for (engine::GameObject* panel : c.shown) {
      panel->SetActive(true);
      shown += panel->name + " ";
    }
    // The tap is only examined and the button's operation is not invoked, so no case sends a
    // request or opens a further panel.
    const engine::TapCheck tap = engine::CheckTap(*Object(c.button));
    if (c.coveredBy) {
      EXPECT_EQ(tap.stop, engine::TapCheck::Stop::Covered) << shown << c.button;
      EXPECT_EQ(tap.by, c.coveredBy) << shown << c.button;
    } else {
      EXPECT_TRUE(tap.reaches()) << shown << c.button << ": " << tap.Why();
    }
  }
}

// While a request waits, its loading popup covers the button that sent it: a second tap sends
// nothing, so Play pays the entry fee once.
TEST_F(MainMenuSceneTest, ASecondTapWhileTheRequestWaitsSendsNothing) {
  // A balance of 400 is above the 20 that Play asks for, so the later LoadGame tap gets past the
  // fee check and sends its request.
  server.Answer("/api/login", 200, testing_support::LoginAnswer(400));
  Type("usernamePotrait", "9876543210");
  Type("passwordPotrait", "s3cret!");
  EXPECT_TRUE(FingerTap("OnLoginButtonClick").reaches());
  // No Idle comes between the two taps, so the login is still waiting for its answer when the
  // second one is tried.
  const engine::TapCheck again = FingerTap("OnLoginButtonClick");
  EXPECT_EQ(again.Why(), "covered by \"loadingPopup\"");
  Idle();
  EXPECT_EQ(server.Count("/api/login"), 1u);
  ASSERT_TRUE(Api().isUserLoggedIn);

  server.Answer("/api/requestGameSession", 200, R"({"status":1,"sessionId":"s-1"})");
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 1));
  EXPECT_TRUE(FingerTap("LoadGame").reaches());
  EXPECT_EQ(FingerTap("LoadGame").Why(), "covered by \"loadingPopup\"");
  // Logout is held back too, so the player cannot sign out while a session is being requested. The
  // count of zero at the end confirms that nothing was sent.
  EXPECT_EQ(FingerTap("OnLogoutButtonClick").Why(), "covered by \"loadingPopup\"");
  // The granted session keeps the loading popup up until the next scene replaces the menu.
  Idle();
  EXPECT_EQ(Api().sessionId, "s-1");
  EXPECT_EQ(engine().activeScene()->name(), "TrainSelectionPage");
  EXPECT_EQ(server.Count("/api/requestGameSession"), 1u) << "one entry fee";
  EXPECT_EQ(server.Count("/api/logout"), 0u);
}

}  // namespace

}  // namespace fpsclient
