// The REST side's accounts over real HTTP: the API key, registration with a one-time code,
// login, the version check and the password reset by mail.

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>

#include "backend_fixture.h"

namespace fpsclient::backend_testing {
namespace {

using RestApiTest = BackendTest;

// Sends each body with an empty key, two wrong ones and no key at all, and expects the same
// refusal each time. Logout is among them, so an accepted one would end the sign-in the later
// bodies rely on.
TEST_F(RestApiTest, EveryKeyedEndpointRefusesAWrongOrMissingKeyWith401AndStatus0) {
  RegisterRest("9100", "pw");
  int id = SignInRest("9100", "pw");
  // The wallet needs money for the closing balance check to mean something: an accepted withdrawal
  // of 1000, which is 10 rupees, would leave 90, and an accepted game session would leave 80.
  ASSERT_TRUE(backend_->CreditWallet("9100", 100));
  const std::vector<std::pair<std::string, json>> requests = {
      {"login", {{"phoneNumber", "9100"}, {"password", "pw"}}},
      {"logout", {{"userId", id}}},
      {"withdrawPayment",
       {{"userId", id},
        {"beneficiaryName", "A"},
        {"bankName", "B"},
        {"bankAccountNumber", "1"},
        {"ifscCode", "X"},
        {"amount", 1000}}},
      {"forgotPassword", {{"email", "9100@example.com"}}},
      {"requestOTP", {{"phoneNumber", "9101"}, {"purpose", "register"}}},
      {"verifyOTP", {{"phoneNumber", "9101"}, {"purpose", "register"}, {"OTP", "000000"}}},
      {"gamesPlayedByUserGameIdM", {{"userId", id}, {"gameId", 3}}},
      {"gameVersionCheck", {{"version", "5"}, {"gameId", 3}}},
      {"capturePayment",
       {{"paymentId", "pay_1"}, {"amount", 1000}, {"amountGST", 0}, {"userId", id}}},
      {"requestGameSession", {{"userId", id}, {"gameId", 3}, {"betAmount", 20}}},
      {"storeGameSessionData", {{"sessionId", "x"}, {"userId", id}, {"gameId", 3}}},
  };
  for (const auto& [endpoint, body] : requests) {
    // The element type is spelled out because string literals and nullptr in one braced list give
    // a range-for no common type to deduce. The nullptr stands for a request without the apiKey
    // field.
    for (const char* key :
         std::initializer_list<const char*>{"", "wrongkey", "Qx7rKd4W", nullptr}) {
      json request = body;
      if (key) request["apiKey"] = key;
      auto answer = Post(endpoint, request);
      EXPECT_EQ(answer.http, 401) << endpoint << " with key " << (key ? key : "(none)");
      EXPECT_EQ(answer.body, json({{"status", 0}})) << endpoint;
    }
  }
  // Nothing of the refused requests took effect.
  EXPECT_EQ(Balance("9100"), 100);
  // 9101 asks for a code only in the refused requestOTP above, so a captured code would mean that
  // the request ran despite its 401.
  EXPECT_TRUE(captured_->Code("9101").empty());
}

// The bet is refused with the same 0 for two different reasons, so the test removes one at a time:
// sign in first, then add money. Only the third attempt yields the token that the play report
// needs.
TEST_F(RestApiTest, TheActivityEndpointsNeedNoKeyButASignedInAccount) {
  RegisterRest("9110", "pw");
  json bet = {{"username", "9110"}, {"gameId", 3}, {"gameBetPoints", 20}};
  EXPECT_EQ(Status("gamebetactivity", bet), 0) << "not signed in";
  ASSERT_EQ(LoginRest("9110", "pw").value("status", -1), 1);
  EXPECT_EQ(Status("gamebetactivity", bet), 0) << "stake above the balance";
  ASSERT_TRUE(backend_->CreditWallet("9110", 50));

  auto answer = Post("gamebetactivity", bet);
  ASSERT_EQ(answer.body.value("status", -1), 1);
  std::string token = answer.body.value("gameToken", "");
  EXPECT_EQ(token.size(), 32u);
  json play = {{"username", "9110"}, {"gameToken", token}, {"gameId", 3}, {"gameWinStatus", 1}};
  // The balance is still the credited 50: the stake of 20 was not taken and no win was added,
  // although gameWinStatus is 1.
  EXPECT_EQ(Post("gameplayactivity", play).body,
            json({{"status", 1}, {"data", {{"walletPoints", 50}}}}));
  EXPECT_EQ(Status("gameplayactivity", play), 0) << "a token reports one outcome";
  play["username"] = "9999";
  EXPECT_EQ(Status("gameplayactivity", play), 0);
  EXPECT_EQ(Balance("9110"), 50) << "activity reports move no money";
}

TEST_F(RestApiTest, AnswersThatAreNotJsonObjectsAndUnknownEndpointsAreRefused) {
  auto client = Client();
  auto broken = client->Post("/api/login", "{\"apiKey\":", "application/json");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->status, 400);
  EXPECT_EQ(json::parse(broken->body), json({{"status", 0}}));
  // This body parses, so the 400 here is about its shape: an array has no fields to look the key
  // up in.
  auto array = client->Post("/api/login", "[1,2]", "application/json");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->status, 400);
  EXPECT_EQ(Post("nosuchEndpoint", {{"apiKey", kApiKey}}).http, 404);
}

TEST_F(RestApiTest, RegistrationPrintsASixDigitCodeAndVerifyingItCreatesTheAccount) {
  ASSERT_EQ(
      Status("requestOTP", {{"apiKey", kApiKey}, {"phoneNumber", "9200"}, {"purpose", "register"}}),
      1);
  std::string code = captured_->Code("9200");
  EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;
  EXPECT_NE(captured_->Log().find("one-time code for 9200: " + code), std::string::npos);
  EXPECT_EQ(LoginRest("9200", "secret").value("status", -1), 0) << "no account before verifying";

  auto answer = Post("verifyOTP", VerifyBody("9200", code, "secret", "Asha Rao"));
  EXPECT_EQ(answer.body.value("status", -1), 1);
  // The fallback "?" differs from the expected empty string, so an answer without a password field
  // fails too.
  EXPECT_EQ(answer.body["data"].value("password", "?"), "") << "the password is never echoed";

  auto login = LoginRest("9200", "secret");
  ASSERT_EQ(login.value("status", -1), 1);
  const json& data = login["data"];
  EXPECT_EQ(data.value("fullName", ""), "Asha Rao");
  EXPECT_EQ(data.value("phoneNumber", ""), "9200");
  EXPECT_EQ(data.value("email", ""), "9200@example.com");
  EXPECT_EQ(data.value("walletPoints", -1), 0);
  EXPECT_EQ(data.value("gamesPlayed", -1), 0);
  EXPECT_EQ(LoginRest("9200", "Secret").value("status", -1), 0);
  EXPECT_EQ(
      Status("requestOTP", {{"apiKey", kApiKey}, {"phoneNumber", "9200"}, {"purpose", "register"}}),
      0)
      << "a registered phone gets no new code";
}

TEST_F(RestApiTest, AWrongCodeDoesNotUseTheCodeUpButFiveWrongGuessesDo) {
  ASSERT_EQ(
      Status("requestOTP", {{"apiKey", kApiKey}, {"phoneNumber", "9300"}, {"purpose", "register"}}),
      1);
  std::string code = captured_->Code("9300");
  // Picks a guess that surely differs from the drawn code; with a fixed "000000" the test would
  // fail on the run in which that happens to be the code.
  std::string wrong = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(Status("verifyOTP", VerifyBody("9300", wrong, "pw")), 0);
  EXPECT_EQ(Status("verifyOTP", VerifyBody("9300", code, "pw")), 1) << "one wrong guess";

  ASSERT_EQ(
      Status("requestOTP", {{"apiKey", kApiKey}, {"phoneNumber", "9301"}, {"purpose", "register"}}),
      1);
  code = captured_->Code("9301");
  wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Status("verifyOTP", VerifyBody("9301", wrong, "pw")), 0);
  // The sixth attempt carries the right code and still fails, because the five wrong ones before
  // it have used the code up.
  EXPECT_EQ(Status("verifyOTP", VerifyBody("9301", code, "pw")), 0) << "guessing is bounded";
}

TEST_F(RestApiTest, AnIncompleteRegistrationKeepsTheCodeForTheCorrectedForm) {
  ASSERT_EQ(
      Status("requestOTP", {{"apiKey", kApiKey}, {"phoneNumber", "9350"}, {"purpose", "register"}}),
      1);
  std::string code = captured_->Code("9350");
  // An empty password and then a malformed address are refused without using the code up, so the
  // third form succeeds with the same code and no second requestOTP.
  json noPassword = VerifyBody("9350", code, "");
  EXPECT_EQ(Status("verifyOTP", noPassword), 0);
  json badEmail = VerifyBody("9350", code, "pw");
  badEmail["data"]["email"] = "not-an-address";
  EXPECT_EQ(Status("verifyOTP", badEmail), 0);
  EXPECT_EQ(Status("verifyOTP", VerifyBody("9350", code, "pw")), 1);
}

TEST_F(RestApiTest, AOneTimeCodeExpiresAfterItsLifetime) {
  using namespace std::chrono_literals;
  // The backend's time is the test's, moved only by the steps below.
  auto now = std::make_shared<std::atomic<std::chrono::steady_clock::time_point>>();
  auto options = Defaults();
  options.oneTimeCodeSeconds = 1;
  // The lambda holds its own shared_ptr, so the clock stays valid if the backend reads it after
  // this function has returned and the local is gone. The value is atomic because requests are
  // served on threads other than the one that moves the time.
  options.clock = [now] { return now->load(); };
  Begin(options);
  // Two phones, because the successful check at 999 ms uses its code up and another is needed to
  // test the limit itself.
  for (const char* phone : {"9400", "9401"}) {
    ASSERT_EQ(Status("requestOTP",
                     {{"apiKey", kApiKey}, {"phoneNumber", phone}, {"purpose", "register"}}),
              1);
  }
  now->store(now->load() + 999ms);
  EXPECT_EQ(Status("verifyOTP", VerifyBody("9400", captured_->Code("9400"), "pw")), 1);
  // Exactly 1000 ms after the request the code is already refused, so the lifetime of one second
  // excludes its end.
  now->store(now->load() + 1ms);
  EXPECT_EQ(Status("verifyOTP", VerifyBody("9401", captured_->Code("9401"), "pw")), 0);
  EXPECT_EQ(LoginRest("9401", "pw").value("status", -1), 0);
}

TEST_F(RestApiTest, EachLoginAnswersAUserIdOfItsOwnThatWorksUntilItsLogout) {
  // RegisterRest returns the account's number, which is not a sign-in: requests carrying it are
  // refused both before and after the account signs in.
  const int account = RegisterRest("9450", "pw");
  ASSERT_TRUE(backend_->CreditWallet("9450", 100));
  auto session = [](int id) {
    return json{{"apiKey", kApiKey}, {"userId", id}, {"gameId", 3}, {"betAmount", 20}};
  };
  EXPECT_EQ(Status("requestGameSession", session(account)), 0) << "never signed in";
  const int phone = SignInRest("9450", "pw");
  const int tablet = SignInRest("9450", "pw");
  EXPECT_NE(phone, tablet);
  EXPECT_EQ(Status("requestGameSession", session(account)), 0) << "the account's own number";
  EXPECT_EQ(Status("requestGameSession", session(phone)), 1);
  EXPECT_EQ(Status("logout", {{"apiKey", kApiKey}, {"userId", phone}}), 1);
  EXPECT_EQ(Status("logout", {{"apiKey", kApiKey}, {"userId", phone}}), 0) << "ended before";
  EXPECT_EQ(Status("requestGameSession", session(phone)), 0) << "signed out";
  EXPECT_EQ(Status("requestGameSession", session(tablet)), 1) << "the other sign-in goes on";
  // Two of the five session requests were accepted, one for each sign-in, and both charged the
  // same wallet: 100 - 2 * 20 = 60.
  EXPECT_EQ(Balance("9450"), 60);
}

TEST_F(RestApiTest, AnAccountKeepsItsEightNewestSignIns) {
  RegisterRest("9460", "pw");
  std::vector<int> ids;
  // Nine sign-ins are one more than is kept, so ids[0] alone has to drop out while ids[1] to
  // ids[8] go on working.
  for (int i = 0; i < 9; ++i)
    ids.push_back(SignInRest("9460", "pw"));
  // Asking for the history works as a probe of the sign-in: it costs nothing and answers 1 even
  // for a player without any games.
  auto history = [&](int id) {
    return Status("gamesPlayedByUserGameIdM", {{"apiKey", kApiKey}, {"userId", id}, {"gameId", 3}});
  };
  EXPECT_EQ(history(ids[0]), 0) << "the oldest made way";
  for (int i = 1; i < 9; ++i)
    EXPECT_EQ(history(ids[i]), 1) << "sign-in " << i;
}

TEST_F(RestApiTest, TheVersionCheckAcceptsTheConfiguredVersionsOnly) {
  struct Case {
    // Held as json so that a case can send the number 5 as well as the string "5"; only the string
    // matches.
    json version;
    int status;
    std::string url;
  };
  for (const Case& c : {Case{"5", 1, ""}, Case{"4", 0, "https://example.com/new"},
                        Case{5, 0, "https://example.com/new"}}) {
    auto answer =
        Post("gameVersionCheck", {{"apiKey", kApiKey}, {"version", c.version}, {"gameId", 3}});
    EXPECT_EQ(answer.body.value("status", -1), c.status) << c.version;
    EXPECT_EQ(answer.body.value("gameURL", "?"), c.url) << c.version;
  }
}

TEST_F(RestApiTest, ForgotPasswordMailsALinkThatSetsANewPasswordOnce) {
  RegisterRest("9500", "old-password");
  EXPECT_EQ(Status("forgotPassword", {{"apiKey", kApiKey}, {"email", "nobody@example.com"}}), 2);
  EXPECT_EQ(Status("forgotPassword", {{"apiKey", kApiKey}, {"email", "  "}}), 0);
  EXPECT_EQ(Status("forgotPassword", {{"apiKey", kApiKey}, {"email", "9500@EXAMPLE.com"}}), 1);

  std::smatch link;
  std::string mail = captured_->LastMailTo("9500@example.com");
  // The match keeps iterators into mail, so mail has to be a named string that outlives link.
  // Group 1 is the user, group 2 the token, and the whole match is a path without a host, ready
  // for Get.
  ASSERT_TRUE(
      std::regex_search(mail, link, std::regex("/api/resetPassword\\?user=(\\d+)&token=(\\w+)")))
      << mail;
  auto page = Get(link[0].str());
  EXPECT_EQ(page.http, 200);
  EXPECT_NE(page.body.find("name=\"password\""), std::string::npos);

  httplib::Params form = {{"user", link[1]}, {"token", link[2]}, {"password", "new-password"}};
  auto changed = Client()->Post("/api/resetPassword", form);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(LoginRest("9500", "new-password").value("status", -1), 1);
  EXPECT_EQ(LoginRest("9500", "old-password").value("status", -1), 0);

  form = {{"user", link[1]}, {"token", link[2]}, {"password", "third-password"}};
  auto again = Client()->Post("/api/resetPassword", form);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 400) << "the link works once";
  EXPECT_EQ(Get("/api/resetPassword?user=1&token=%3Cscript%3E").http, 400);
}

}  // namespace
}  // namespace fpsclient::backend_testing
