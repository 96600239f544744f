/*
 * Drives the main menu's server requests end to end against a scripted server: login, logout,
 * password reset, registration, withdrawal, match history, version check and game activity. A test
 * scripts an answer, types into fields and taps a button or calls a request builder, then lets the
 * menu go idle so that the exchange completes. It then checks the bodies sent, the popups,
 * canvases and texts shown, the session values and the log. Looking before the idle step shows the
 * loading state; looking after it shows the handled answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fpsclient/api/api_controller.h"
#include "fpsclient/menu/api_manager.h"
#include "fpsclient/platform/engine/runner.h"
#include "menu/main_menu_fixture.h"

namespace fpsclient {

namespace {

using nlohmann::json;
using testing_support::kApiKey;
using testing_support::ScriptedAnswer;

// Adds nothing to the menu fixture; it names the suite and serves as the base of RegistrationTest.
class APIManagerTest : public testing_support::MainMenuTest {};

TEST_F(APIManagerTest, EachBuilderSendsItsRecordToItsEndpoint) {
  SignIn(400);
  struct Case {
    const char* endPoint;
    std::function<void(APIManager&)> build;
    json body;
  };
  // Bodies are compared whole, so an extra or missing field fails. The activity records carry no
  // API key, requestOTP leaves out the password, name and email it is given, and verifyOTP nests
  // them under "data". The account number stays a string, which keeps the leading zeros of
  // "00012", and the email goes out with its leading space.
  const std::vector<Case> cases = {
      {"logout", [](APIManager& m) { m.LogoutRequest(); }, {{"apiKey", kApiKey}, {"userId", 42}}},
      {"withdrawPayment",
       [](APIManager& m) { m.WithdrawRequest("Asha", "SBI", "00012", "SBIN0001", 15000); },
       {{"apiKey", kApiKey},
        {"userId", 42},
        {"beneficiaryName", "Asha"},
        {"bankName", "SBI"},
        {"bankAccountNumber", "00012"},
        {"ifscCode", "SBIN0001"},
        {"amount", 15000}}},
      {"forgotPassword",
       [](APIManager& m) { m.ForgotPasswordRequest(" a@b.in"); },
       {{"apiKey", kApiKey}, {"email", " a@b.in"}}},
      {"requestOTP",
       [](APIManager& m) { m.RequestOTPRequest("98765", "pw", "Asha", "a@b.in"); },
       {{"apiKey", kApiKey}, {"phoneNumber", "98765"}, {"purpose", "register"}}},
      {"verifyOTP",
       [](APIManager& m) { m.VerifyOTPRequest("98765", "pw", "Asha", "a@b.in", "1234"); },
       {{"apiKey", kApiKey},
        {"phoneNumber", "98765"},
        {"purpose", "register"},
        {"OTP", "1234"},
        {"data", {{"fullName", "Asha"}, {"email", "a@b.in"}, {"password", "pw"}}}}},
      {"gamesPlayedByUserGameIdM",
       [](APIManager& m) { m.GamesPlayedByUserRequestBody(); },
       {{"apiKey", kApiKey}, {"userId", 42}, {"gameId", 3}}},
      {"gameVersionCheck",
       [](APIManager& m) { m.VersionCheckRequest(); },
       {{"apiKey", kApiKey}, {"version", "5"}, {"gameId", 3}}},
      {"gamebetactivity",
       [](APIManager& m) { m.GameBetActivityRequest("asha", 20); },
       {{"username", "asha"}, {"gameId", 3}, {"gameBetPoints", 20}}},
      {"gameplayactivity",
       [](APIManager& m) { m.GamePlayActivityRequest("asha", "tok", 1); },
       {{"username", "asha"}, {"gameToken", "tok"}, {"gameId", 3}, {"gameWinStatus", 1}}},
  };
  for (const Case& c : cases) {
    // Drops the previous case's request, so that the one read below belongs to this builder.
    server.ClearRequests();
    c.build(Api());
    Idle();
    EXPECT_EQ(OnlyRequest(c.endPoint), c.body) << c.endPoint;
  }
}

// The menu's requests one after another come on the sign-in's connection; a withdrawal moves
// money and goes on one of its own, so it can never be sent twice, and the next request is back on
// the first.
TEST_F(APIManagerTest, TheMenusRequestsShareOneConnectionAndAWithdrawalTakesItsOwn) {
  SignIn(400);
  Api().VersionCheckRequest();
  Idle();
  Api().GamesPlayedByUserRequestBody();
  Idle();
  Api().WithdrawRequest("Asha", "SBI", "00012", "SBIN0001", 150);
  Idle();
  Api().LogoutRequest();
  Idle();
  const auto requests = server.Requests();
  // The log holds just the four calls above, in order; the sign-in's own requests are not in it.
  ASSERT_EQ(requests.size(), 4u);
  // The client's port identifies the connection: the same port means it was reused, a different
  // one means a new connection was opened.
  EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
  EXPECT_NE(requests[2].remotePort, requests[0].remotePort);
  EXPECT_EQ(requests[3].remotePort, requests[0].remotePort);
  EXPECT_EQ(server.Connections(), 2u);
}

TEST_F(APIManagerTest, ARefusedLoginKeepsTheFieldsAndSaysSo) {
  // The refusal is in the JSON status; the HTTP status is still 200. The handler therefore has to
  // read the body to tell a refused login from an accepted one.
  server.Answer("/api/login", 200, testing_support::LoginAnswer(400, /*status=*/0));
  Type("usernamePotrait", "9876543210");
  Type("passwordPotrait", "wrong");
  Tap("OnLoginButtonClick");
  Idle();
  EXPECT_EQ(OnlyRequest("login"),
            (json{{"apiKey", kApiKey}, {"phoneNumber", "9876543210"}, {"password", "wrong"}}));
  EXPECT_EQ(Message(), "Username/Password incorrect");
  EXPECT_FALSE(Shown("loadingPopup"));
  EXPECT_EQ(Text("usernamePotrait"), "9876543210");
  EXPECT_EQ(Text("passwordPotrait"), "wrong");
  EXPECT_FALSE(Api().isUserLoggedIn);
  EXPECT_TRUE(Enabled("loginCanvas"));
}

TEST_F(APIManagerTest, AnAcceptedLoginShowsTheProfileAndAsksForTheMatchHistoryOnce) {
  server.Answer("/api/login", 200, testing_support::LoginAnswer(1250));
  Type("usernamePotrait", "9876543210");
  Type("passwordPotrait", "s3cret!");
  Tap("OnLoginButtonClick");
  Idle();
  EXPECT_TRUE(Api().isUserLoggedIn);
  // An accepted login empties both fields, while a refused one leaves them for another try.
  EXPECT_EQ(Text("usernamePotrait"), "");
  EXPECT_EQ(Text("passwordPotrait"), "");
  EXPECT_FALSE(Enabled("loginCanvas"));
  EXPECT_TRUE(Enabled("userProfileCanvas"));
  EXPECT_EQ(Text("profile_fullNameText"), "Asha Rao");
  EXPECT_EQ(Text("profile_balanceText"), "Balance\nRs. 1250");
  EXPECT_EQ(Text("profile_levelText"), "Level\nGold");
  EXPECT_EQ(Text("profile_gamesPlayedText"), "Games Played\n7");
  EXPECT_EQ(Api().userId, 42);
  EXPECT_EQ(Api().phoneNumber, "9876543210");
  EXPECT_EQ(Api().email, "asha@example.com");
  // Nothing in this test asks for the match history, so the accepted login must have sent the
  // request itself.
  EXPECT_EQ(OnlyRequest("gamesPlayedByUserGameIdM")["userId"], 42);
  EXPECT_TRUE(Logged("Login successful"));
  EXPECT_FALSE(Logged("s3cret!")) << "the password never reaches the log";
  EXPECT_FALSE(Logged(kApiKey)) << "the API key never reaches the log";
}

TEST_F(APIManagerTest, ThePasswordResetAnswerPicksTheMessage) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "Check your email for reset link"},
      {2, "Email ID does not exist in our records"},
      {0, "Something went wrong"},
      {3, ""},
  };
  for (auto& [status, message] : cases) {
    // Clears the message of the previous round. Without this, the last case, which expects an
    // empty message, would find the text left by status 0.
    Ui().CloseLoginErrorPopup();
    server.Answer("/api/forgotPassword", 200, json{{"status", status}}.dump());
    Tap("ShowForgotPasswordPopup");
    Type("ForgotPasswordMailText", "asha@example.com");
    Tap("ForgotPassword");
    // Checked before the menu goes idle, while the answer has not yet been handled.
    EXPECT_TRUE(Shown("loadingPopup")) << "status " << status;
    Idle();
    EXPECT_FALSE(Shown("loadingPopup")) << "status " << status;
    // The address is cleared for every status here, even when the reset was refused; a failed
    // delivery keeps it.
    EXPECT_EQ(Text("ForgotPasswordMailText"), "") << "status " << status;
    EXPECT_EQ(Message(), message) << "status " << status;
  }
}

TEST_F(APIManagerTest, TheMatchListHasOneRowPerMatchAndFitsItsHeight) {
  SignIn(400);
  // The three records cover the three outcomes. A winStatus of 1 is a win; otherwise a blank
  // opponent means the match is still waiting, and a named one means it was lost.
  server.Answer("/api/gamesPlayedByUserGameIdM", 200, R"({"status":1,"test":9,"data":[
      {"game":"g","opponentPlayer":"Ravi","betAmount":20,"winAmount":36,"winStatus":1,"gamePlayedOn":"2024-03-01"},
      {"game":"g","opponentPlayer":"   ","betAmount":20,"winAmount":0,"winStatus":0,"gamePlayedOn":"2024-03-02"},
      {"game":"g","opponentPlayer":"Meena","betAmount":50,"winAmount":50,"winStatus":0,"gamePlayedOn":"today"}]})");
  Api().GamesPlayedByUserRequestBody();
  Idle();
  struct Row {
    const char *win, *vs, *amount, *fee, *date;
  };
  const Row rows[] = {
      {"Won", "vs Ravi", "Rs. 36", "Entry fee: Rs. 20", "Date played: 2024-03-01"},
      {"Waiting for session", "vs    ", "", "Entry fee: Rs. 20", "Date played: 2024-03-02"},
      {"Lost", "vs Meena", "", "Entry fee: Rs. 50", "Date played: today"},
  };
  engine::GameObject* list = Object("matchDetailsParent");
  ASSERT_EQ(list->childCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::string row = "matchDetailsParent/#" + std::to_string(i) + "/";
    EXPECT_TRUE(Shown(row)) << row;
    EXPECT_EQ(Text(row + "winIndicatorText"), rows[i].win) << row;
    EXPECT_EQ(Text(row + "vsIndicatorText"), rows[i].vs) << row;
    EXPECT_EQ(Text(row + "winAmountText"), rows[i].amount) << row;
    EXPECT_EQ(Text(row + "entryFeeText"), rows[i].fee) << row;
    EXPECT_EQ(Text(row + "playedOnText"), rows[i].date) << row;
  }
  // The list is 210 high per row: 3 * 210 = 630.
  EXPECT_EQ(list->rect.sizeDelta.y, 630);
  EXPECT_EQ(list->rect.sizeDelta.x, 1080) << "the width is kept";
}

TEST_F(APIManagerTest, ALaterMatchListReplacesTheEarlierRows) {
  SignIn(400);
  server.Answer("/api/gamesPlayedByUserGameIdM", 200,
                R"({"status":1,"data":[{"opponentPlayer":"A"},{"opponentPlayer":"B"}]})");
  Api().GamesPlayedByUserRequestBody();
  Idle();
  server.Answer("/api/gamesPlayedByUserGameIdM", 200,
                R"({"status":1,"data":[{"opponentPlayer":"C"}]})");
  Api().GamesPlayedByUserRequestBody();
  Idle();
  engine::GameObject* list = Object("matchDetailsParent");
  // Two rows were there before, so a count of 1 shows that the old rows were removed and not added
  // to. The height shrinks with them, from 420 to 210.
  ASSERT_EQ(list->childCount(), 1u);
  EXPECT_EQ(Text("matchDetailsParent/#0/vsIndicatorText"), "vs C");
  EXPECT_EQ(list->rect.sizeDelta.y, 210);
}

TEST_F(APIManagerTest, AnUnavailableMatchListSaysSoAndAddsNoRows) {
  SignIn(400);
  // The data holds a record on purpose: with status 0 it must be ignored and produce no row.
  server.Answer("/api/gamesPlayedByUserGameIdM", 200, R"({"status":0,"data":[{}]})");
  Api().GamesPlayedByUserRequestBody();
  Idle();
  EXPECT_EQ(Message(), "Unable to fetch user games");
  EXPECT_EQ(Object("matchDetailsParent")->childCount(), 0u);
}

TEST_F(APIManagerTest, ANewerVersionKeepsBothPopupsUpAndOffersItsPage) {
  // Status 0 is the answer that announces a newer version, and gameURL is where to get it.
  server.Answer("/api/gameVersionCheck", 200,
                R"({"status":0,"gameURL":"https://example.com/get-v6"})");
  Api().VersionCheckRequest();
  Idle();
  EXPECT_EQ(Ui().newversionURL, "https://example.com/get-v6");
  // The loading popup stays up here, unlike after other answers, so the player is held at the new
  // version prompt.
  EXPECT_TRUE(Shown("loadingPopup"));
  EXPECT_TRUE(Shown("newVersionPopup"));
  Tap("NewVersionOpen");
  // The address is stored when the answer arrives and opened when the player taps.
  EXPECT_EQ(engine().application().openedURLs(),
            std::vector<std::string>{"https://example.com/get-v6"});
  Tap("QuitApp");
  EXPECT_TRUE(engine().application().quitRequested());
}

TEST_F(APIManagerTest, ANewVersionAddressThatIsNoWebPageIsNotOpened) {
  // The address comes from the server's answer, and one with a file scheme must not be handed to
  // the application to open.
  server.Answer("/api/gameVersionCheck", 200, R"({"status":0,"gameURL":"file:///etc/passwd"})");
  Api().VersionCheckRequest();
  Idle();
  Tap("NewVersionOpen");
  EXPECT_TRUE(engine().application().openedURLs().empty());
}

TEST_F(APIManagerTest, AFailedVersionCheckLetsThePlayerOn) {
  // Covers an HTTP error and a success with an empty body. Neither shows an error message, unlike
  // a failed login or password reset, so the player can carry on without a version answer.
  for (int status : {500, 200}) {
    server.Answer("/api/gameVersionCheck", status, "");
    Api().VersionCheckRequest();
    Idle();
    EXPECT_FALSE(Shown("loadingPopup")) << "HTTP " << status;
    EXPECT_FALSE(Shown("newVersionPopup")) << "HTTP " << status;
    EXPECT_FALSE(Shown("loginErrorPopup")) << "HTTP " << status;
  }
}

TEST_F(APIManagerTest, ALogoutThatFailsHidesTheLoadingPopupButKeepsTheSession) {
  SignIn(400);
  // An HTTP error means the logout did not go through, so the player stays signed in and is told
  // about the problem.
  server.Answer("/api/logout", 503, "");
  Tap("OnLogoutButtonClick");
  EXPECT_TRUE(Shown("loadingPopup"));
  Idle();
  EXPECT_FALSE(Shown("loadingPopup"));
  EXPECT_TRUE(Api().isUserLoggedIn);
  EXPECT_TRUE(Enabled("userProfileCanvas"));
  EXPECT_EQ(Message(), APIController::kServerProblem);
}

TEST_F(APIManagerTest, ALogoutReturnsToTheLoginCanvasWhateverItsStatus) {
  // Any delivered answer ends the session, even one with status 0 or no body at all. This differs
  // from login, where an empty body counts as a server problem.
  for (const char* body : {R"({"status":0})", ""}) {
    // The previous round ended logged out, so each round signs in again.
    SignIn(400);
    server.Answer("/api/logout", 200, body);
    Tap("OnLogoutButtonClick");
    Idle();
    EXPECT_FALSE(Api().isUserLoggedIn) << body;
    EXPECT_TRUE(Enabled("loginCanvas")) << body;
    EXPECT_FALSE(Enabled("userProfileCanvas")) << body;
    EXPECT_FALSE(Shown("loginErrorPopup")) << body;
    EXPECT_FALSE(Shown("loadingPopup")) << body;
    EXPECT_EQ(Api().fullName, "Asha Rao") << "session values stay until the next login";
  }
}

TEST_F(APIManagerTest, ALogoutLeavesNoMatchRowsAndNoBankDetailsForTheNextPlayer) {
  SignIn(400);
  server.Answer("/api/gamesPlayedByUserGameIdM", 200,
                R"({"status":1,"data":[{"opponentPlayer":"A"},{"opponentPlayer":"B"}]})");
  Api().GamesPlayedByUserRequestBody();
  Idle();
  const char* form[] = {"beneficiaryNameText", "bankNameText", "bankAccountNumberText",
                        "ifscCodeText", "amountText"};
  // Every field gets a value, so the empty texts checked after the logout show that it cleared
  // them.
  for (const char* field : form)
    Type(field, "12345678");
  server.Answer("/api/logout", 200, R"({"status":1})");
  Tap("OnLogoutButtonClick");
  Idle();
  ASSERT_TRUE(Enabled("loginCanvas"));
  engine::GameObject* list = Object("matchDetailsParent");
  // Both the rows and the height they gave the list must go; two rows had made it 420 high.
  EXPECT_EQ(list->childCount(), 0u);
  EXPECT_EQ(list->rect.sizeDelta.y, 0);
  for (const char* field : form)
    EXPECT_EQ(Text(field), "") << field;
}

TEST_F(APIManagerTest, AWithdrawalAnswerClearsTheFormOnlyWhenPlaced) {
  SignIn(400);
  // The refusal runs first and must leave the form filled; the accepted round then has to empty
  // it.
  const std::vector<std::pair<int, std::string>> cases = {{0, "Oops! Something went wrong."},
                                                          {1, "Withdraw request placed"}};
  for (auto& [status, message] : cases) {
    server.Answer("/api/withdrawPayment", 200, json{{"status", status}}.dump());
    for (const char* field :
         {"beneficiaryNameText", "bankNameText", "bankAccountNumberText", "ifscCodeText"}) {
      Type(field, "x");
    }
    // The amount is typed as digits because the withdrawal record carries it as a number, while
    // the other fields are plain text.
    Type("amountText", "100");
    Tap("Withdraw");
    Idle();
    EXPECT_EQ(Message(), message) << "status " << status;
    EXPECT_EQ(Text("amountText"), status == 1 ? "" : "100") << "status " << status;
    EXPECT_EQ(Text("bankNameText"), status == 1 ? "" : "x") << "status " << status;
    EXPECT_EQ(Text("profile_balanceText"), "Balance\nRs. 400") << "the balance shown is kept";
  }
}

// Adds a helper that opens the registration panel and fills in its form without submitting it, so
// each test scripts the answers and taps the button itself.
class RegistrationTest : public APIManagerTest {
 protected:
  void FillRegistration() {
    Tap("ShowRegisterPanel");
    Type("phoneNumberText", "9000000001");
    Type("passwordText", "n3w-pass");
    Type("fullNameText", "Ravi K");
    Type("emailIdText", "ravi@example.com");
  }
};

TEST_F(RegistrationTest, AMistypedCodeKeepsTheFormSoACorrectedOneSendsTheSameDetails) {
  server.Answer("/api/requestOTP", 200, R"({"status":1})");
  // The first code is refused and the answer is replaced further down, so the second tap meets a
  // different result with the same form.
  server.Answer("/api/verifyOTP", 200, R"({"status":0})");
  FillRegistration();
  Tap("OnSignUpButtonClick");
  Idle();
  EXPECT_FALSE(Shown("loadingPopup"));
  // An assertion and not an expectation, because the steps that follow need the code panel to be
  // open.
  ASSERT_TRUE(Shown("verifyOTPPanel"));
  Type("OTPText", "1243");
  Tap("VerifyOTPButton");
  Idle();
  EXPECT_EQ(Message(), "Something went wrong");
  EXPECT_FALSE(Shown("loginPanel"));
  // The registration panel stays open beneath the code panel, and its fields keep the details that
  // the second attempt sends again.
  EXPECT_TRUE(Shown("registerPanel"));
  EXPECT_TRUE(Shown("verifyOTPPanel"));
  EXPECT_EQ(Text("phoneNumberText"), "9000000001");
  EXPECT_EQ(Text("emailIdText"), "ravi@example.com");

  server.Answer("/api/verifyOTP", 200, R"({"status":1,"data":{"userId":9}})");
  Type("OTPText", "1234");
  Tap("VerifyOTPButton");
  Idle();
  auto attempts = server.RequestsTo("/api/verifyOTP");
  ASSERT_EQ(attempts.size(), 2u);
  json first = json::parse(attempts[0].body), second = json::parse(attempts[1].body);
  EXPECT_EQ(first["OTP"], "1243");
  EXPECT_EQ(second["OTP"], "1234");
  // With the codes removed, the two bodies must be equal. This proves that the phone number, name,
  // email and password were sent again unchanged.
  first.erase("OTP");
  second.erase("OTP");
  EXPECT_EQ(first, second);
  EXPECT_EQ(Message(), "User successfully registered. Please login");
  EXPECT_TRUE(Shown("loginPanel"));
  EXPECT_FALSE(Shown("registerPanel"));
  EXPECT_FALSE(Shown("verifyOTPPanel"));
  // The form is emptied after the accepted code, not after the refused one.
  for (const char* field :
       {"phoneNumberText", "passwordText", "fullNameText", "emailIdText", "OTPText"}) {
    EXPECT_EQ(Text(field), "") << field;
  }
}

TEST_F(RegistrationTest, TheRegistrationLogLinesHideTheCodeAndThePassword) {
  // The server's answers themselves contain the code and the password, so masking what the player
  // typed would not be enough.
  server.Answer("/api/requestOTP", 200, R"({"status":1,"OTP":"5678"})");
  server.Answer("/api/verifyOTP", 200, R"({"status":1,"data":{"password":"n3w-pass"}})");
  FillRegistration();
  Tap("OnSignUpButtonClick");
  Idle();
  Type("OTPText", "5678");
  Tap("VerifyOTPButton");
  Idle();
  // The password's value is masked inside the answer, while the rest of the line stays readable.
  EXPECT_TRUE(Logged("Status: True, Message: {\"status\":1,\"data\":{\"password\":\"********\"}}"));
  EXPECT_FALSE(Logged("5678"));
  EXPECT_FALSE(Logged("n3w-pass"));
}

TEST_F(RegistrationTest, ARefusedCodeRequestStaysOnTheRegistrationPanel) {
  // With no code requested successfully there is nothing to verify, so the code panel stays closed
  // and the form remains for another try.
  server.Answer("/api/requestOTP", 200, R"({"status":0})");
  FillRegistration();
  Tap("OnSignUpButtonClick");
  Idle();
  EXPECT_EQ(Message(), "Something went wrong");
  EXPECT_FALSE(Shown("verifyOTPPanel"));
  EXPECT_TRUE(Shown("registerPanel"));
  EXPECT_EQ(Text("fullNameText"), "Ravi K");
}

// Every handler that waits behind the loading popup lets the player go on when nothing usable
// came back: an HTTP error, a dropped connection, or a success with an empty body.
TEST_F(APIManagerTest, AFailedDeliveryNeverLeavesTheLoadingPopupUp) {
  struct Case {
    const char* endPoint;
    const char* panel;
    const char* button;
  };
  const Case cases[] = {
      {"login", "loginPanel", "OnLoginButtonClick"},
      {"forgotPassword", "forgotPasswordPopup", "ForgotPassword"},
      {"requestOTP", "registerPanel", "OnSignUpButtonClick"},
      {"verifyOTP", "verifyOTPPanel", "VerifyOTPButton"},
  };
  // The HTTP 500 answer carries a body with status 1, which must not be taken for a success. The
  // dropped connection and the empty body must end in the same message.
  const std::pair<const char*, ScriptedAnswer> answers[] = {
      {"HTTP 500", {.status = 500, .body = R"({"status":1})"}},
      {"dropped",
       {.status = 200, .body = "", .contentType = "text/plain", .delay = {}, .drop = true}},
      {"empty body", {.status = 200, .body = ""}},
  };
  UIManager& ui = Ui();
  // Each field is filled so that all four buttons have something to send. The same digits do for
  // all of these, since the answers do not depend on them.
  for (auto* field : {&ui.usernamePotrait, &ui.passwordPotrait, &ui.phoneNumberText,
                      &ui.passwordText, &ui.fullNameText, &ui.emailIdText, &ui.OTPText}) {
    (*field)->text = "9000000001";
  }
  ui.ForgotPasswordMailText->text = "r@example.com";
  for (const Case& c : cases) {
    for (auto& [what, answer] : answers) {
      const std::string where = std::string(c.endPoint) + ", " + what;
      ui.CloseLoginErrorPopup();
      // Opens the panel directly, without going through the steps that would normally lead to it.
      Object(c.panel)->SetActive(true);
      server.Answer(std::string("/api/") + c.endPoint, answer);
      Tap(c.button);
      EXPECT_TRUE(Shown("loadingPopup")) << where;
      Idle();
      // One request per tap: a failed delivery, even a dropped connection, is not sent again.
      EXPECT_EQ(server.Count(std::string("/api/") + c.endPoint), 1u) << where;
      EXPECT_FALSE(Shown("loadingPopup")) << where;
      EXPECT_EQ(Message(), APIController::kServerProblem) << where;
      EXPECT_FALSE(Api().isUserLoggedIn) << where;
      // Typed values survive a failed delivery, so the player can try again without retyping.
      EXPECT_EQ(Text("ForgotPasswordMailText"), "r@example.com") << where;
      EXPECT_EQ(Text("phoneNumberText"), "9000000001") << where;
      // Empties the log so that the count in the next round starts from zero.
      server.ClearRequests();
    }
  }
}

TEST_F(APIManagerTest, AnAcceptedGameBetLoadsTheTrainSelection) {
  // The refused bet has to come first: it must leave the menu scene active, while the accepted one
  // moves on to another scene.
  for (int status : {0, 1}) {
    server.Answer("/api/gamebetactivity", 200, json{{"status", status}}.dump());
    Api().GameBetActivityRequest("asha", 20);
    Idle();
    const std::string scene = engine().activeScene()->name();
    EXPECT_EQ(scene, status == 1 ? "TrainSelectionPage" : "MainMenu") << "status " << status;
  }
}

TEST_F(APIManagerTest, TheSessionOutlivesAVisitToAnotherScene) {
  SignIn(400);
  // Leaving the menu and coming back loads its scene again, so the canvases and texts checked
  // below have to be filled from the kept session.
  engine().LoadScene(std::string("TutorialMode"));
  engine::RunFrames(engine(), 2);
  engine().LoadScene(std::string("MainMenu"));
  Idle();
  EXPECT_TRUE(Api().isUserLoggedIn);
  EXPECT_TRUE(Enabled("userProfileCanvas"));
  EXPECT_EQ(Text("profile_balanceText"), "Balance\nRs. 400");
  // The sign-in leaves no requests in the log, so this one was sent after it: the trip costs a
  // single new match history request.
  EXPECT_EQ(server.Count("/api/gamesPlayedByUserGameIdM"), 1u);
  int managers = 0;
  engine().ForEachObject([&](engine::GameObject& o) {
    // Adds 1 for each object that carries the manager. Returning false keeps the walk going, so
    // that a second manager would be counted too.
    managers += o.GetComponent<APIManager>() != nullptr;
    return false;
  });
  // Loading the menu scene again must not leave a second manager beside the one that holds the
  // session.
  EXPECT_EQ(managers, 1);
}

}  // namespace

}  // namespace fpsclient
