// The scenario steps on the run's local backend: another phone on the operator's API, the staff's
// tools, the codes and keys the backend sends, the checks of its wallets and mails; what each
// says when it cannot be read, cannot be done or does not hold.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;
using testing_support::ReportTexts;

// Runs scenarios whose steps act on the run's own local backend and checks the outcome in the
// program's report. The fixture joins a "given" object, which sets up accounts, players and
// tickets, with a list of steps. Backend steps and touches on the game's screens share one
// scenario, so what one side does can be checked on the other. What was done or found true comes
// back as texts under "held", refusals and mismatches under "failures" with exit 1. A step that
// cannot be read gives exit 2 instead.
class ScenarioBackendTest : public ::testing::Test {
 protected:
  // Both texts are pasted in as JSON: `given` must be an object, if only "{}", and `steps` a list
  // with its brackets. The environment stays empty because the default flags give the run a
  // backend of its own. Callers pass other flags to leave that backend out or to get plain text.
  testing_support::ProgramRun Run(const std::string& given, const std::string& steps,
                                  const std::string& flags = "--local-backend --json") {
    return testing_support::RunScenarioFile(
        folder.path(), R"({"given": )" + given + R"(, "steps": )" + steps + "}", "", flags);
  }
  engine::TempFolder folder;
};

// No backend is asked for here, so the steps are refused for their form alone and the exit code is
// 2. Well-formed steps without a backend exit with 1, as the next test shows.
TEST_F(ScenarioBackendTest, BackendStepsThatDoNotReadAreRefusedNamingTheStep) {
  struct Case {
    const char* step;
    const char* error;
  };
  // Some rows mark limits: a credit of 0 is refused, whereas a wallet check is refused at -1 and a
  // later test uses 0 as a readable value. A finish time of -1, an empty account name and an empty
  // mail text are refused as well.
  const Case cases[] = {
      {R"({"typeTextedCode": {"OTPText": 9}})", R"("typeTextedCode" takes {OBJECT: PHONE, ...})"},
      {R"({"typeMailedKey": "ResetKey"})", R"("typeMailedKey" takes {OBJECT: ADDRESS, ...})"},
      {R"({"apiRegister": {"phone": "9", "password": "p", "fullName": "N"}})",
       R"("apiRegister" takes {"phone": P, "password": W, "fullName": N, "email": E})"},
      {R"({"apiMatches": {"players": {"9": "p"}, "games": []}})",
       R"("apiMatches" takes {"players": {PHONE: PASSWORD, ...})"},
      {R"({"apiMatches": {"players": {"9": "p", "8": "q"},
                          "games": [[{"phone": "9", "finishTime": 1}, {"phone": "7", "finishTime": 2}]]}})",
       R"("apiMatches" takes games of its players: "7" is not among them)"},
      {R"({"apiMatches": {"players": {"9": "p"},
                          "games": [[{"phone": "9", "finishTime": 1}, {"phone": "9", "finishTime": 2}]]}})",
       R"("apiMatches" takes games of two players: "9" cannot play against itself)"},
      {R"({"apiMatches": {"players": {"9": "p", "8": "q"},
                          "games": [[{"phone": "9", "finishTime": -1}, {"phone": "8", "finishTime": 2}]]}})",
       R"("apiMatches" takes games of two reports)"},
      {R"({"creditWallet": {"9": 0}})",
       R"("creditWallet" takes {PHONE: RUPEES, ...}, rupees from 1)"},
      {R"({"activate": ""})", R"("activate" takes a login-server account's name)"},
      {R"({"ban": 7})", R"("ban" takes a login-server account's name)"},
      {R"({"unban": true})", R"("unban" takes a login-server account's name)"},
      {R"({"replyTicket": {"id": 0, "text": "Done"}})",
       R"("replyTicket" takes {"id": TICKET, "text": TEXT})"},
      {R"({"wallets": {"9": -1}})", R"("wallets" takes {PHONE: RUPEES, ...})"},
      {R"({"mailed": {"a@example.com": ""}})", R"("mailed" takes {ADDRESS: TEXT, ...})"},
  };
  for (const Case& c : cases) {
    // A good step goes first, so the bad one is step 2 and the error has to give its real
    // position.
    auto run = Run("{}", std::string("[{\"frames\": 1}, ") + c.step + "]", "");
    EXPECT_EQ(run.status, 2) << c.step << "\n" << run.out;
    EXPECT_NE(run.err.find(std::string("step 2: ") + c.error), std::string::npos) << c.step << "\n"
                                                                                  << run.err;
  }
}

// These steps can be read, so the run starts and then exits with 1. The frames step behind each
// one must not run, which the step count of 1 shows.
TEST_F(ScenarioBackendTest, WithoutTheLocalBackendEachStepStopsTheScenario) {
  for (const char* step :
       {R"({"typeTextedCode": {"OTPText": "9"}})", R"({"typeMailedKey": {"ResetKey": "a@b"}})",
        R"({"apiRegister": {"phone": "9", "password": "p", "fullName": "N", "email": "e"}})",
        R"({"apiMatches": {"players": {"9": "p", "8": "q"}, "games": [[{"phone": "9",
               "finishTime": 1}, {"phone": "8", "finishTime": 2}]]}})",
        R"({"creditWallet": {"9": 5}})", R"({"activate": "a"})", R"({"ban": "a"})",
        R"({"unban": "a"})", R"({"replyTicket": {"id": 1, "text": "t"}})",
        R"({"wallets": {"9": 5}})", R"({"mailed": {"a@b": "t"}})"}) {
    auto run = Run("{}", std::string("[") + step + R"(, {"frames": 1}])", "--json");
    ASSERT_EQ(run.status, 1) << step << "\n" << run.out << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["result"]["steps"], 1) << step;
    // The name of a step's one member is its kind: {"ban": "a"} gives "ban". It is copied into
    // `kind` before the parsed temporary ends with the statement.
    const std::string kind = Json::parse(step).begin().key();
    EXPECT_EQ(ReportTexts(doc, "failures"),
              std::vector<std::string>{"\"" + kind +
                                       "\" needs the run's own local backend (fpsclient run "
                                       "--local-backend)"})
        << step;
  }
}

// Two phones register, are credited and play twice through the operator's API; the player signs
// in on the main menu and sees what the backend recorded.
TEST_F(ScenarioBackendTest, AnotherPhonesMatchesShowOnTheProfile) {
  // Meera wins the first game with 95.5 against 120.25. In the second she has the shorter time, 88
  // against 101, but crashed and so lost. The newest game is listed first, hence "Lost" at #0 and
  // "Won" at #1. With one win each, both wallets are back at 400 and 100.
  auto run = Run("{}", R"([
    {"apiRegister": {"phone": "9000000011", "password": "pw-meera-1", "fullName": "Meera Iyer",
                     "email": "meera@example.com"}},
    {"apiRegister": {"phone": "9000000012", "password": "pw-ravi-2", "fullName": "Ravi Kumar",
                     "email": "ravi@example.com"}},
    {"creditWallet": {"9000000011": 400, "9000000012": 100}},
    {"apiMatches": {"players": {"9000000011": "pw-meera-1", "9000000012": "pw-ravi-2"},
                    "games": [[{"phone": "9000000011", "finishTime": 95.5},
                               {"phone": "9000000012", "finishTime": 120.25}],
                              [{"phone": "9000000012", "finishTime": 101},
                               {"phone": "9000000011", "finishTime": 88, "crashed": true}]]}},
    {"wallets": {"9000000011": 400, "9000000012": 100}},
    {"load": "MainMenu"}, {"idle": true},
    {"type": {"usernamePotrait": "9000000011", "passwordPotrait": "pw-meera-1"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true},
    {"expect": {"profile_balanceText": "Balance\nRs. 400",
                "profile_gamesPlayedText": "Games Played\n2",
                "matchDetailsParent/#0/winIndicatorText": "Lost",
                "matchDetailsParent/#1/winIndicatorText": "Won",
                "matchDetailsParent/#1/vsIndicatorText": "vs Ravi Kumar",
                "matchDetailsParent/#1/winAmountText": "Rs. 40"}}
  ])");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  const std::vector<std::string> held = ReportTexts(doc, "held");
  // The whole trace, in order. A registration takes two calls, one asking for the code and one
  // verifying it. The players log in once for both games and log out after the last. In each game
  // the first session request is answered with status 1 and the second with 2, then both reports
  // are stored. The expect step adds no line.
  const std::vector<std::string> expected = {
      "requestOTP answered status 1",
      "verifyOTP answered status 1",
      "requestOTP answered status 1",
      "verifyOTP answered status 1",
      "the staff credited Rs. 400 to the wallet of 9000000011",
      "the staff credited Rs. 100 to the wallet of 9000000012",
      "login answered status 1",
      "login answered status 1",
      "requestGameSession answered status 1",
      "requestGameSession answered status 2",
      "storeGameSessionData answered status 1",
      "storeGameSessionData answered status 1",
      "requestGameSession answered status 1",
      "requestGameSession answered status 2",
      "storeGameSessionData answered status 1",
      "storeGameSessionData answered status 1",
      "logout answered status 1",
      "logout answered status 1",
      "the wallet of 9000000011 holds Rs. 400",
      "the wallet of 9000000012 holds Rs. 100",
  };
  EXPECT_EQ(held, expected);
  EXPECT_EQ(run.out.find("pw-ravi-2"), std::string::npos) << "the API's passwords show as stars";
}

// The login server's side: a registration confirmed by the staff, a ban and its lifting, the
// staff's answer to a ticket, a reset key typed from the mail.
TEST_F(ScenarioBackendTest, TheStaffsToolsAndTheMailsReachTheLoginScreen) {
  // The steps need the delimiter json because texts such as "ChangePanel(1)" hold a bracket
  // followed by a quote, which would end a plain raw string. The account meera and her ticket,
  // answered below as id 1, exist from the start; ravi signs up during the run and is activated
  // before he signs in.
  auto run = Run(
      R"({"players": [{"name": "meera", "password": "pw-meera-1", "nick": "Meera"}],
          "tickets": [{"nick": "Meera", "title": "Lost", "content": "My coins are gone"}]})",
      R"json([
    {"load": "Login"}, {"idle": true},
    {"tap": "ChangePanel(1)"}, {"idle": true},
    {"type": {"SignUpUserName": "ravi", "SignUpNickName": "Ravi", "SignUpPassword": "pw-ravi-2",
              "SignUpRePassword": "pw-ravi-2", "SignUpEmail": "ravi@example.com"}},
    {"tap": "SignUpAccount"}, {"idle": true},
    {"mailed": {"ravi@example.com": "Confirm your e-mail"}},
    {"activate": "ravi"},
    {"tap": "ChangePanel(0)"}, {"idle": true},
    {"type": {"SignInUserName": "ravi", "SignInPassword": "pw-ravi-2"}},
    {"tap": "SignInAccount"}, {"idle": true},
    {"expect": {"LogText": "Sign In success!", "Panel3.active": true}},
    {"tap": "SignOut"}, {"idle": true},

    {"ban": "meera"},
    {"type": {"SignInUserName": "meera", "SignInPassword": "pw-meera-1"}},
    {"tap": "SignInAccount"}, {"idle": true},
    {"expect": {"BanScreen.active": true}},
    {"unban": "meera"},
    {"replyTicket": {"id": 1, "text": "Refunded"}},
    {"restart": true},
    {"load": "Login"}, {"idle": true},
    {"type": {"SignInUserName": "meera", "SignInPassword": "pw-meera-1"}},
    {"tap": "SignInAccount"}, {"idle": true},
    {"expect": {"BanScreen.active": false, "Panel3.active": true, "ReplyText": "Refunded"}},
    {"tap": "SignOut"}, {"idle": true},

    {"tap": "ChangePanel(6)"}, {"idle": true},
    {"type": {"ResetUserName": "ravi", "ResetEmail": "ravi@example.com"}},
    {"tap": "SendResetKey"}, {"idle": true},
    {"mailed": {"ravi@example.com": "Your password reset key: LS-"}},
    {"typeMailedKey": {"ResetKey": "ravi@example.com"}},
    {"type": {"ResetNewPassword": "pw-ravi-3", "ResetRePassword": "pw-ravi-3"}},
    {"tap": "SetNewPassword"}, {"idle": true},
    {"expect": {"LogText": "your password has been reset successfully,you can sign in now."}},
    {"noSecretInLog": true}
  ])json");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  const std::vector<std::string> held = ReportTexts(doc, "held");
  for (const char* text : {
           "the last mail to ravi@example.com contains \"Confirm your e-mail\"",
           "the staff activated the account ravi",
           "the staff banned the account meera",
           "the staff lifted the ban of the account meera",
           "the staff answered ticket 1",
           "no log line shows the key mailed to ravi@example.com in the clear",
       }) {
    EXPECT_NE(std::find(held.begin(), held.end(), text), held.end())
        << text << "\n"
        << doc["result"]["held"].dump(1);
  }
}

// The scenario cannot spell out the code, which the backend sends during the run. typeTextedCode
// finds it by phone number, so it has to come after the sign-up tap.
TEST_F(ScenarioBackendTest, TheTextedCodeRegistersOnTheMainMenuAndShowsNowhere) {
  auto run = Run("{}", R"([
    {"load": "MainMenu"}, {"idle": true},
    {"tap": "ShowRegisterPanel"},
    {"type": {"phoneNumberText": "9000000011", "passwordText": "pw-meera-1",
              "fullNameText": "Meera Iyer", "emailIdText": "meera@example.com"}},
    {"tap": "OnSignUpButtonClick"}, {"idle": true},
    {"typeTextedCode": {"OTPText": "9000000011"}},
    {"tap": "VerifyOTPButton"}, {"idle": true},
    {"expect": {"loginPromptText": "User successfully registered. Please login",
                "log": "\"OTP\": \"********\""}},
    {"noSecretInLog": true}
  ])");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  EXPECT_EQ(ReportTexts(doc, "held"),
            (std::vector<std::string>{
                "no log line shows the password typed into passwordText in "
                "the clear",
                "no log line shows the one-time code texted to 9000000011 in "
                "the clear",
                "no log line shows the API key in the clear",
                "no log line shows the login server's secret key in the clear",
            }));
}

// A wallet with another sum is a failed check, and the frames step behind it still runs, so `ran`
// is 2. The rows with 1 and a frames step show the scenario stopping; those with a single step
// give 1 either way.
TEST_F(ScenarioBackendTest, ChecksThatDoNotHoldAndToolsThatRefuseSayWhy) {
  struct Case {
    const char* steps;
    int ran;  // steps run: a tool that refuses stops the scenario
    const char* failure;
  };
  const Case cases[] = {
      {R"([{"wallets": {"9000000001": 5}}, {"frames": 1}])", 2,
       "the wallet of 9000000001 holds Rs. 400, expected Rs. 5"},
      {R"([{"wallets": {"9000000009": 0}}])", 1,
       "the wallet of \"9000000009\" cannot be read: no account with the phone number"},
      {R"([{"mailed": {"a@example.com": "Hello"}}])", 1,
       R"(the backend mailed nothing to "a@example.com")"},
      {R"([{"activate": "nobody"}, {"frames": 1}])", 1,
       "the staff could not activate the account nobody: no account 'nobody'"},
      {R"([{"creditWallet": {"9000000009": 5}}, {"frames": 1}])", 1,
       "the staff could not credit Rs. 5 to the wallet of 9000000009"},
      {R"([{"replyTicket": {"id": 9, "text": "Done"}}, {"frames": 1}])", 1,
       "the staff could not answer ticket 9"},
      {R"([{"typeTextedCode": {"OTPText": "9000000001"}}, {"frames": 1}])", 1,
       R"(the backend texted no code to "9000000001")"},
      {R"([{"typeMailedKey": {"ResetKey": "a@example.com"}}, {"frames": 1}])", 1,
       R"(the backend mailed nothing to "a@example.com")"},
      {R"([{"apiMatches": {"players": {"9000000001": "wrong", "9000000002": "pw-2"},
                           "games": [[{"phone": "9000000001", "finishTime": 1},
                                      {"phone": "9000000002", "finishTime": 2}]]}},
           {"frames": 1}])",
       1, "login answered status 0"},
      {R"([{"apiRegister": {"phone": "9000000001", "password": "pw-1", "fullName": "N",
                            "email": "n@example.com"}}, {"frames": 1}])",
       1, "requestOTP answered status 0"},
  };
  for (const Case& c : cases) {
    // The accounts are given anew for each run, and the rows depend on them: 400 is the sum the
    // first row finds, the password "wrong" differs from pw-1 and makes login answer 0, and a
    // phone that already has an account makes requestOTP answer 0. 9000000009 has no account.
    auto run = Run(R"({"accounts": [{"phone": "9000000001", "password": "pw-1", "balance": 400},
                                    {"phone": "9000000002", "password": "pw-2"}]})",
                   c.steps);
    ASSERT_EQ(run.status, 1) << c.steps << "\n" << run.out << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["result"]["steps"], c.ran) << c.steps;
    const std::vector<std::string> failures = ReportTexts(doc, "failures");
    // One failure and no more, also for apiMatches and apiRegister, which make several calls when
    // they succeed: they stop at the first answer that refuses.
    ASSERT_EQ(failures.size(), 1u) << c.steps << "\n" << doc["result"]["failures"].dump(1);
    EXPECT_NE(failures[0].find(c.failure), std::string::npos) << c.steps << "\n" << failures[0];
  }
}

}  // namespace

}  // namespace fpsclient
