/*
 * These tests follow the main menu's rules from the player's side: what is checked on the screen,
 * what is sent and what the player sees afterwards. A test scripts an answer, fills the fields and
 * taps a button. It then calls Idle to let the exchange finish, so anything checked between the
 * tap and Idle describes the screen while the request is waiting. SignIn sets the balance and
 * clears the recorded requests, which lets later counts and OnlyRequest cover just the action
 * being tested.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fpsclient/api/api_controller.h"
#include "fpsclient/platform/engine/screen.h"
#include "menu/main_menu_fixture.h"

namespace fpsclient {

namespace {

using nlohmann::json;
using testing_support::kApiKey;

// Adds nothing to the menu fixture but a suite name of its own and a base for the withdrawal and
// play fixtures.
class UIManagerTest : public testing_support::MainMenuTest {};

TEST_F(UIManagerTest, TheScreenOpensSignedOutInPortraitAfterCheckingTheVersion) {
  // SetUp has already opened the menu once. The orientation is changed and the requests are
  // cleared so that Portrait and the single version check must both come from the second loading.
  engine::Screen::SetOrientation(engine::ScreenOrientation::AutoRotation);
  server.ClearRequests();
  engine().LoadScene(1);
  Idle();
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
  // The whole body is compared, so an added or missing field fails, and so does a changed type:
  // the version is a string, the game id a number.
  EXPECT_EQ(OnlyRequest("gameVersionCheck"),
            (json{{"apiKey", kApiKey}, {"version", "5"}, {"gameId", 3}}));
  EXPECT_TRUE(Enabled("loginCanvas"));
  EXPECT_FALSE(Enabled("userProfileCanvas"));
  EXPECT_TRUE(Shown("loginPanel"));
  for (const char* hidden : {"registerPanel", "verifyOTPPanel", "forgotPasswordPopup",
                             "loginErrorPopup", "loadingPopup", "newVersionPopup"}) {
    EXPECT_FALSE(Shown(hidden)) << hidden;
  }
}

TEST_F(UIManagerTest, BlankInputIsCaughtOnTheScreenAndNothingIsSent) {
  struct Case {
    const char* panel;
    std::vector<std::pair<const char*, const char*>> typed;
    const char* button;
    const char* message;
  };
  // Blank means more than empty: spaces, a tab, and Unicode spaces such as the no-break and
  // ideographic ones all count. One blank field is enough, as the registration case with only the
  // full name missing shows.
  const std::vector<Case> cases = {
      {"loginPanel",
       {{"usernamePotrait", "   "}, {"passwordPotrait", "pw"}},
       "OnLoginButtonClick",
       "Username/Password cannot be blank"},
      {"loginPanel",
       {{"usernamePotrait", "98765"}, {"passwordPotrait", "\t"}},
       "OnLoginButtonClick",
       "Username/Password cannot be blank"},
      {"loginPanel",
       {{"usernamePotrait", "98765"}, {"passwordPotrait", "\u00a0\u3000 "}},
       "OnLoginButtonClick",
       "Username/Password cannot be blank"},
      {"registerPanel",
       {{"phoneNumberText", "98765"},
        {"passwordText", "pw"},
        {"fullNameText", " "},
        {"emailIdText", "a@b.in"}},
       "OnSignUpButtonClick",
       "Please fill all details"},
      {"forgotPasswordPopup",
       {{"ForgotPasswordMailText", "  "}},
       "ForgotPassword",
       "Please enter your email"},
  };
  for (const Case& c : cases) {
    // Several cases expect the same words, so the earlier popup is closed to make sure that the
    // message read belongs to this tap.
    Ui().CloseLoginErrorPopup();
    Object(c.panel)->SetActive(true);
    for (auto& [field, text] : c.typed)
      Type(field, text);
    Tap(c.button);
    Idle();
    EXPECT_EQ(Message(), c.message) << c.button;
    EXPECT_FALSE(Shown("loadingPopup")) << c.button;
    // The requests are not cleared here, so the version check sent by SetUp accounts for the one
    // expected.
    EXPECT_EQ(server.Requests().size(), 1u) << c.button << ": only the version check was sent";
  }
}

// Spaces are ignored only when deciding whether a field is blank. What goes to the server keeps
// them, so " pw " arrives with both.
TEST_F(UIManagerTest, TheLoginSendsTheFieldsAsTyped) {
  server.Answer("/api/login", 200, R"({"status":0})");
  Type("usernamePotrait", " 98765 ");
  Type("passwordPotrait", " pw ");
  Tap("OnLoginButtonClick");
  EXPECT_TRUE(Shown("loadingPopup"));
  Idle();
  const json body = OnlyRequest("login");
  EXPECT_EQ(body["phoneNumber"], " 98765 ");
  EXPECT_EQ(body["password"], " pw ");
}

class WithdrawTest : public UIManagerTest {
 protected:
  // The account number begins with zeros, which would be lost if it were handled as a number
  // anywhere on the way to the request.
  void Fill(const std::string& amount, const std::string& bankName) {
    Type("beneficiaryNameText", "Asha Rao");
    Type("bankNameText", bankName);
    Type("bankAccountNumberText", "000123456789");
    Type("ifscCodeText", "SBIN0000001");
    Type("amountText", amount);
  }
};

TEST_F(WithdrawTest, AmountsAreCheckedBeforeAnythingIsSent) {
  struct Case {
    int balance;
    const char* amount;
    const char* bankName;
    const char* message;
  };
  // The cases also fix the order of the checks. 500 on a balance of 400 with no bank name
  // complains about the balance, so that comes before the missing details. A number too long for
  // an int counts as more than the balance when positive and as invalid when negative. The last
  // case passes the balance check but not the size check: 21474837 * 100 is 2147483700, above the
  // int limit of 2147483647.
  const Case cases[] = {
      {400, "", "SBI", "Please enter an amount"},
      {400, "  ", "SBI", "Please enter an amount"},
      {400, "500", "", "Not enough amount to withdraw"},
      {400, "401", "SBI", "Not enough amount to withdraw"},
      {400, "99999999999999999999999", "SBI", "Not enough amount to withdraw"},
      {400, "-5", "SBI", "Please enter a valid amount in whole rupees"},
      {400, "0", "SBI", "Please enter a valid amount in whole rupees"},
      {400, "12.5", "SBI", "Please enter a valid amount in whole rupees"},
      {400, "1e2", "SBI", "Please enter a valid amount in whole rupees"},
      {400, "abc", "SBI", "Please enter a valid amount in whole rupees"},
      {400, "-99999999999999999999999", "SBI", "Please enter a valid amount in whole rupees"},
      {400, "400", " ", "Please fill all details"},
      {std::numeric_limits<int>::max(), "21474837", "SBI",
       "Amount is too large to withdraw at once"},
  };
  for (const Case& c : cases) {
    // Signing in again gives the case its own balance and empties the request list.
    SignIn(c.balance);
    Ui().CloseLoginErrorPopup();
    Fill(c.amount, c.bankName);
    Tap("Withdraw");
    Idle();
    EXPECT_EQ(Message(), c.message) << "amount '" << c.amount << "' on " << c.balance;
    EXPECT_EQ(server.Count("/api/withdrawPayment"), 0u) << "amount '" << c.amount << "'";
  }
}

TEST_F(WithdrawTest, AnAmountWithinTheBalanceIsSentInHundredths) {
  struct Case {
    int balance;
    const char* amount;
    int sent;
  };
  // Amounts are multiplied by 100, so 150 is sent as 15000. The whole balance may be withdrawn,
  // and spaces around the number or a leading plus sign are accepted. 21474836 is the largest
  // amount whose hundredths, 2147483600, still fit in an int.
  const Case cases[] = {
      {400, "400", 40000},
      {400, " 150 ", 15000},
      {400, "+1", 100},
      {std::numeric_limits<int>::max(), "21474836", 2147483600},
  };
  server.Answer("/api/withdrawPayment", 200, R"({"status":1})");
  for (const Case& c : cases) {
    SignIn(c.balance);
    Fill(c.amount, "SBI");
    Tap("Withdraw");
    Idle();
    const json body = OnlyRequest("withdrawPayment");
    EXPECT_EQ(body["amount"], c.sent) << "amount '" << c.amount << "'";
    EXPECT_EQ(body["userId"], 42);
    EXPECT_EQ(body["beneficiaryName"], "Asha Rao");
    EXPECT_EQ(body["bankAccountNumber"], "000123456789");
    EXPECT_EQ(body["ifscCode"], "SBIN0000001");
  }
}

class PlayTest : public UIManagerTest {
 protected:
  // Writes the same key that the tutorial scene stores on completion, so Play can be tested
  // without running the tutorial.
  void TutorialDone() { ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 1)); }
};

TEST_F(PlayTest, WithoutTheTutorialThePlayButtonLoadsItWhateverTheBalance) {
  // 5000 is far above the entry fee, so the balance cannot be what sends the player to the
  // tutorial.
  SignIn(5000);
  Tap("LoadGame");
  EXPECT_TRUE(Shown("loadingPopup"));
  EXPECT_TRUE(Logged("Loading next scene: TutorialMode"));
  Idle();
  EXPECT_EQ(engine().activeScene()->name(), "TutorialMode");
  // The tutorial is entered without asking for a game session, so no entry fee is requested for
  // it.
  EXPECT_EQ(server.Count("/api/requestGameSession"), 0u);
}

// The key exists here but holds zero, so Play has to look at the value and not merely at whether
// the key is present.
TEST_F(PlayTest, AStoredZeroStillMeansTheTutorialIsNotDone) {
  SignIn(5000);
  ASSERT_TRUE(engine().settings().SetInt("TutorialComplete", 0));
  Tap("LoadGame");
  Idle();
  EXPECT_EQ(engine().activeScene()->name(), "TutorialMode");
}

// 19 is refused on the screen and 20 is let through, so the limit includes 20 itself, the same
// amount that is then sent as betAmount.
TEST_F(PlayTest, TheEntryFeeRuleNeedsTwentyRupees) {
  TutorialDone();
  SignIn(19);
  Tap("LoadGame");
  Idle();
  EXPECT_EQ(Message(), "Deposit Rs. 20 or more to play");
  EXPECT_FALSE(Shown("loadingPopup"));
  EXPECT_EQ(server.Count("/api/requestGameSession"), 0u);

  SignIn(20);
  server.Answer("/api/requestGameSession", 200, R"({"status":1,"sessionId":"s-1"})");
  Tap("LoadGame");
  EXPECT_TRUE(Logged("Loading multiplayer mode"));
  Idle();
  EXPECT_EQ(OnlyRequest("requestGameSession"),
            (json{{"apiKey", kApiKey}, {"userId", 42}, {"gameId", 3}, {"betAmount", 20}}));
  EXPECT_TRUE(Logged("Loading next scene: TrainSelectionPage"));
  EXPECT_EQ(engine().activeScene()->name(), "TrainSelectionPage");
}

TEST_F(PlayTest, AGrantedSessionRecordsTheSlotAndARefusedOneIsOnlyLogged) {
  TutorialDone();
  SignIn(100);
  struct Case {
    const char* body;
    int slot;
    const char* sessionId;
    const char* scene;  // a granted session goes on towards the match
  };
  // The order of the cases matters. The granted answers set the slot to 2 and then to 1, and the
  // refused one must leave the slot and session id of the case before it, 1 and "s-1", untouched.
  const Case cases[] = {
      {R"({"status":2,"sessionId":"s-2"})", 2, "s-2", "TrainSelectionPage"},
      {R"({"status":1,"sessionId":"s-1"})", 1, "s-1", "TrainSelectionPage"},
      {R"({"status":3,"sessionId":"s-3"})", 1, "s-1", "MainMenu"},
  };
  for (const Case& c : cases) {
    // Back at the main menu, the signed-in player sees the profile again.
    engine().LoadScene(1);
    Idle();
    server.Answer("/api/requestGameSession", 200, c.body);
    Tap("LoadGame");
    Idle();
    EXPECT_EQ(Api().isPlayerOne, c.slot) << c.body;
    EXPECT_EQ(Api().sessionId, c.sessionId) << c.body;
    // The scene tells the two outcomes apart: a granted session moves on to TrainSelectionPage,
    // while a refused one stays in MainMenu with no message.
    EXPECT_EQ(engine().activeScene()->name(), std::string(c.scene)) << c.body;
    if (std::string(c.scene) == "MainMenu") {
      EXPECT_TRUE(Shown("loadingPopup")) << c.body;
      EXPECT_FALSE(Shown("loginErrorPopup")) << c.body;
    }
  }
  // The log holds the refused answer's whole body, while the granted status 2 must not be logged
  // as an error.
  EXPECT_TRUE(Logged(R"(Some error: {"status":3,"sessionId":"s-3"})"));
  EXPECT_FALSE(Logged(R"(Some error: {"status":2)"));
}

TEST_F(PlayTest, AFailedSessionRequestLetsThePlayerOffTheLoadingPopup) {
  TutorialDone();
  SignIn(100);
  // An HTTP 200 with an empty body is treated like a 500: the loading popup closes, the
  // server-problem message appears and the slot keeps its initial 0.
  for (int status : {500, 200}) {
    server.Answer("/api/requestGameSession", status, "");
    Tap("LoadGame");
    Idle();
    EXPECT_FALSE(Shown("loadingPopup")) << "HTTP " << status;
    EXPECT_EQ(Message(), APIController::kServerProblem) << "HTTP " << status;
    EXPECT_EQ(Api().isPlayerOne, 0) << "HTTP " << status;
  }
}

TEST_F(UIManagerTest, TheBalanceReadsOnTwoLines) {
  SignIn(1250);
  // Changing the points does not touch the screen. The text still reads 1250 until
  // UpdateUserBalance writes it again from the new value.
  Api().walletPoints = 7;
  EXPECT_EQ(Text("profile_balanceText"), "Balance\nRs. 1250");
  Ui().UpdateUserBalance();
  EXPECT_EQ(Text("profile_balanceText"), "Balance\nRs. 7");
}

TEST_F(UIManagerTest, TheOutsideAddressesComeFromTheSettings) {
  SignIn(0);
  Tap("OpenWebSite");
  Tap("SendMail");
  // Both addresses are the ones SetUp put in the deployment, the support email with "mailto:" in
  // front.
  EXPECT_EQ(engine().application().openedURLs(),
            (std::vector<std::string>{"https://example.com/", "mailto:support@example.com"}));
  EXPECT_FALSE(engine().application().quitRequested());
}

TEST_F(UIManagerTest, TheLayoutControlsSwitchPanelsAndClosePopups) {
  struct Case {
    const char* button;
    std::vector<const char*> shown, hidden;
  };
  // The cases run in order on one scene, so some prepare the next: ShowRegisterPanel opens the
  // panel that ShowLoginPanel must hide, and ShowForgotPasswordPopup opens the popup that the case
  // after it closes.
  const std::vector<Case> cases = {
      {"ShowRegisterPanel", {"registerPanel"}, {"loginPanel"}},
      {"ShowLoginPanel", {"loginPanel"}, {"registerPanel", "verifyOTPPanel"}},
      {"ShowForgotPasswordPopup", {"forgotPasswordPopup"}, {}},
      {"CloseForgotPasswordPopup", {}, {"forgotPasswordPopup"}},
      {"CloseLoginErrorPopup", {}, {"loginErrorPopup"}},
      {"CloseVerifyOTPPanel", {}, {"verifyOTPPanel"}},
  };
  for (const Case& c : cases) {
    // The message popup and the OTP panel are opened before every tap, so that a button expected
    // to hide one of them has something to hide.
    Ui().ShowMessage("hello");
    Ui().verifyOTPPanel->SetActive(true);
    Object(c.button)->parent()->SetActive(true);
    Tap(c.button);
    for (const char* name : c.shown)
      EXPECT_TRUE(Shown(name)) << c.button << ": " << name;
    for (const char* name : c.hidden)
      EXPECT_FALSE(Shown(name)) << c.button << ": " << name;
  }
}

}  // namespace

}  // namespace fpsclient
