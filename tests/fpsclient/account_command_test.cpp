/*
 * Runs the fpsclient program's account command as a separate run and judges it by exit status,
 * standard output and error output. One fixture talks to a real local backend, whose state carries
 * over from run to run, so a later sign-in can check what an earlier one stored; the other plays
 * back scripted HTTP replies. The words after the sign-in's name and password are operations, and
 * the tests expect them to take effect only once the sign-in has succeeded. With --json the run
 * prints one document whose result, error and log parts the tests read.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local_backend.h"
#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/program.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using nlohmann::json;

// The backend, the registration hash and the settings file must all use this one value. A settings
// file with another key still signs in, but its operations are answered with 403, as a test below
// shows.
constexpr const char* kSecret = "account-test-secret";

using Outcome = testing_support::ProgramRun;

// The local backend with one active account, "ann" / "pw-1234", and the program's settings file
// pointing at it with ban checks every 10 seconds of game time.
class AccountCommandTest : public ::testing::Test {
 protected:
  // The order matters: the port and host path come from the started server, so registration and
  // the settings file follow Start. A failed ASSERT here ends SetUp and keeps the test body from
  // running.
  void SetUp() override {
    backend::Options options;
    options.apiKey = "api-key";
    options.loginSecretKey = kSecret;
    options.gameVersion = "2.5";
    options.log = [](const std::string&) {};
    server = std::make_unique<backend::LocalBackend>(options);
    const auto started = server->Start();
    ASSERT_TRUE(started) << started.error().message;
    // The 100 coins are the starting balance behind the totals below, such as 130 and 600.
    ASSERT_EQ(Register("ann", "Ann", "pw-1234", 100), "success");

    config = data.path() + "/settings.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any run of the program reads it.
    std::ofstream(config) << json{
        {"loginServer", {{"hostPath", server->LoginHostPath()}, {"secretKey", kSecret}}},
        {"loginSettings", {{"checkBanInGame", true}, {"banCheckInterval", 10}}}};
  }

  // Request 3, as the registration screen sends it, without e-mail verification.
  std::string Register(const std::string& name, const std::string& nick,
                       const std::string& password, int coins) {
    // Name, password and secret are joined in this order with nothing between them; for ann the
    // hashed text is "annpw-1234account-test-secret".
    const std::string hash = crypto::ToHex(crypto::Md5(name + password + kSecret));
    // The values go into the form body unescaped, so a name, nick or password holding "&", "=",
    // "+" or "%" would arrive changed and no longer match the hash.
    const std::string body =
        "name=" + name + "&nick=" + nick + "&password=" + password +
        "&kills=0&deaths=0&score=0&coins=" + std::to_string(coins) +
        "&email=none&multiemail=0&emailVerification=1&uIP=127.0.0.1&hash=" + hash;
    httplib::Client client("127.0.0.1", server->Port());
    auto answer = client.Post("/game/register.php", body, "application/x-www-form-urlencoded");
    // Without a response the text "no answer" is returned, so the comparison with "success" in
    // SetUp fails with a readable reason instead of dereferencing an empty result.
    return answer ? answer->body : "no answer";
  }

  // Each call within a test uses the same settings path and client data folder. A test changes the
  // settings by overwriting the file before it calls this.
  Outcome Account(const std::string& args) {
    return testing_support::RunFpsclient(
        "", "account " + args + " --config " + config + " --data " + data.path() + "/client");
  }

  // The --json document of a run that should succeed.
  json SignedIn(const std::string& ops) {
    // The checks are EXPECT, not ASSERT, because ASSERT returns without a value and this method
    // must return a document. A run meant to fail has to go through Account instead, since status
    // 0 is expected here.
    Outcome run = Account("signin ann pw-1234 " + ops + " --json");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    // With exceptions turned off, text that is not JSON gives a discarded value, which the next
    // line reports together with the output.
    json doc = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << run.out;
    return doc;
  }

  // The level must match exactly, the text only in part. An empty text is found in every string,
  // so HasLine(doc, "error", "") asks whether there is any error line at all. The document must
  // hold a "log" array, because indexing a const json does not add a missing key.
  static bool HasLine(const json& doc, const std::string& level, const std::string& text) {
    for (const auto& line : doc["log"]) {
      if (line["level"] == level &&
          line["text"].get<std::string>().find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // Members are destroyed in reverse order, so the server is gone before the folder that holds the
  // settings file is removed.
  engine::TempFolder data;
  std::unique_ptr<backend::LocalBackend> server;
  std::string config;
};

TEST_F(AccountCommandTest, InitPrintsTheAddressTheServerSeesAndItsGameVersion) {
  Outcome run = Account("init");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "address: 127.0.0.1\ngame version: 2.5\n");
}

TEST_F(AccountCommandTest, SavesAreStoredOnTheServerAndReadBackAtTheNextSignIn) {
  // Operations run from left to right: the wait has to stand between record-time and stop-time to
  // count as play time, and the coins go 100 + 50 - 20 = 130.
  json doc = SignedIn(
      "stats 10 2 1 coins-add 50 coins-spend 20 record-time wait 30 stop-time "
      "save color red meta check-ban lookup");
  EXPECT_EQ(doc["result"]["signedIn"], true);
  EXPECT_TRUE(doc["result"]["message"].is_null());
  EXPECT_TRUE(doc["result"]["scene"].is_null());
  const json& user = doc["result"]["user"];
  EXPECT_EQ(user["LoginName"], "ann");
  EXPECT_EQ(user["NickName"], "Ann");
  EXPECT_EQ(user["IP"], "127.0.0.1");
  EXPECT_EQ(user["Score"], 10);
  EXPECT_EQ(user["Kills"], 2);
  EXPECT_EQ(user["Deaths"], 1);
  EXPECT_EQ(user["Coins"], 130);
  EXPECT_EQ(user["PlayTime"], 30);
  EXPECT_EQ(user["UserStatus"], 0);
  // Both sides are compared as parsed JSON, so spacing and member order do not matter.
  EXPECT_EQ(user["metaData"], json::parse(R"({"rawData":{"WeaponsLoadouts":"","ClassKit":0}})"));
  EXPECT_EQ(user["purchases"], json::array());
  EXPECT_TRUE(HasLine(doc, "normal", "User data save!"));
  EXPECT_TRUE(HasLine(doc, "normal", "color value saved!"));
  EXPECT_TRUE(HasLine(doc, "normal", "meta value saved!"));
  // The 30 seconds are less than a minute, so the total in hours and minutes still shows 00h:00m.
  EXPECT_TRUE(HasLine(doc, "normal", "Save Time: 30 Total Play Time: 00h:00m"));
  EXPECT_FALSE(HasLine(doc, "error", ""));

  // A second process with no operations of its own: the values it shows must have outlived the
  // first one.
  json again = SignedIn("");
  EXPECT_EQ(again["result"]["user"]["Score"], 10);
  EXPECT_EQ(again["result"]["user"]["Coins"], 130);
  EXPECT_EQ(again["result"]["user"]["PlayTime"], 30);
}

// Both ends hash a character outside ASCII as one "?", also one past the 16-bit range.
TEST_F(AccountCommandTest, APlayerNamedWithAnEmojiSignsInAndSaves) {
  ASSERT_TRUE(server->AddPlayer("zo\u00e9\U0001F600", "Zo\U0001F600", "pw-\U0001F511x", 40));
  Outcome run = Account("signin zo\u00e9\U0001F600 pw-\U0001F511x stats 10 2 1 lookup --json");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  json doc = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  EXPECT_EQ(doc["result"]["signedIn"], true) << run.out;
  EXPECT_TRUE(HasLine(doc, "normal", "User data save!")) << run.out;
  EXPECT_FALSE(HasLine(doc, "error", "")) << run.out;
  Outcome again = Account("signin zo\u00e9\U0001F600 pw-\U0001F511x --json");
  json later = json::parse(again.out, nullptr, false);
  ASSERT_FALSE(later.is_discarded()) << again.out;
  EXPECT_EQ(later["result"]["user"]["Score"], 10);
  EXPECT_EQ(later["result"]["user"]["LoginName"], "zo\u00e9\U0001F600");
}

TEST_F(AccountCommandTest, ACoinPurchaseTakesTheBalanceTheServerAnswers) {
  // The same receipt is sent twice but credited once: 100 + 500 = 600, not 1100. The repeat is no
  // failure either, since SignedIn expects exit status 0.
  json doc =
      SignedIn("coin-purchase coins_500 500 receipt-77 coin-purchase coins_500 500 receipt-77");
  EXPECT_EQ(doc["result"]["user"]["Coins"], 600);
  EXPECT_TRUE(HasLine(doc, "normal", "Purchase recorded before"));
}

TEST_F(AccountCommandTest, ABanSendsThePlayerToTheFirstSceneAndTheChecksFindItAfterwards) {
  json doc = SignedIn("ban cheating");
  EXPECT_EQ(doc["result"]["scene"], 0);
  EXPECT_TRUE(HasLine(doc, "normal", "Banned"));

  // Checks come every 10 seconds, so 10.5 gets past the first one. The banned account can still
  // sign in; the run exits 0 and reports the ban through the status, the scene and the log.
  json later = SignedIn("wait 10.5");
  EXPECT_EQ(later["result"]["user"]["UserStatus"], 3);
  EXPECT_EQ(later["result"]["scene"], 0);
  EXPECT_TRUE(HasLine(later, "normal", "You're banned"));
}

TEST_F(AccountCommandTest, SignOutLeavesAnEmptyRecord) {
  // After a sign-out the user is still an object, with empty and zero fields, whereas a refused
  // sign-in gives null.
  json doc = SignedIn("signout");
  EXPECT_EQ(doc["result"]["signedIn"], false);
  EXPECT_EQ(doc["result"]["user"]["LoginName"], "");
  EXPECT_EQ(doc["result"]["user"]["ID"], 0);
  EXPECT_TRUE(doc["result"]["user"]["metaData"].is_null());
}

TEST_F(AccountCommandTest, OperationsTheServerRefusesMakeTheRunFail) {
  // Opening the file truncates it, so the ban-check settings from SetUp go as well as the right
  // key.
  std::ofstream(config) << json{
      {"loginServer", {{"hostPath", server->LoginHostPath()}, {"secretKey", "not-the-key"}}}};
  Outcome run = Account("signin ann pw-1234 stats 1 2 3 coins-add 5 save color red --json");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  json doc = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  // The sign-in itself succeeds with the wrong key; it is the refused operations that turn the
  // exit status to 1.
  EXPECT_EQ(doc["result"]["signedIn"], true);
  EXPECT_TRUE(HasLine(doc, "error", "403")) << run.out;
  // One refused operation is enough, and the text form fails just as the --json form does.
  EXPECT_EQ(Account("signin ann pw-1234 stats 1 2 3").status, 1);
}

// The screen signs in and stays: the command reports the server's version instead of stopping at
// it, and has none of the game's scenes to go on to.
TEST_F(AccountCommandTest,
       TheSignInStaysOnTheScreenWhateverTheSettingsSayOfTheVersionOrTheNextScene) {
  std::ofstream(config) << json{
      {"loginServer", {{"hostPath", server->LoginHostPath()}, {"secretKey", kSecret}}},
      {"loginSettings",
       {{"checkGameVersion", true}, {"autoLoadScene", true}, {"afterLoginScene", "Start"}}}};
  // The save line below can only come from an operation run after the sign-in, so it shows that
  // the version check did not end the run.
  json doc = SignedIn("stats 1 1 1");
  EXPECT_EQ(doc["result"]["signedIn"], true);
  EXPECT_TRUE(doc["result"]["scene"].is_null());
  EXPECT_TRUE(HasLine(doc, "normal", "User data save!"));
  EXPECT_FALSE(HasLine(doc, "warning", "Outdated version"));
}

// Name and password go onto the command line unquoted, so they must hold no spaces. The message is
// compared whole, not as a part of the output.
struct RefusalCase {
  const char* name;
  const char* password;
  const char* message;
};

TEST_F(AccountCommandTest, ARefusedSignInPrintsTheErrorCodeMessageAndExitsOne) {
  const RefusalCase cases[] = {
      {"ann", "wrong", "Password is incorrect!"},
      {"nobody", "pw-1234", "User with this name not exist"},
  };
  for (const auto& c : cases) {
    // The stats operation is there to be skipped; the last check of this test relies on its
    // numbers not being 0.
    const std::string args = std::string("signin ") + c.name + " " + c.password + " stats 1 1 1";
    Outcome text = Account(args);
    EXPECT_EQ(text.status, 1) << c.name << text.err;
    // In text form the message goes to both streams, with the command's prefix on the error
    // stream. With --json the error stream stays empty and the document carries it.
    EXPECT_EQ(text.out, std::string(c.message) + "\n") << c.name;
    EXPECT_EQ(text.err, std::string("fpsclient account: ") + c.message + "\n") << c.name;

    Outcome run = Account(args + " --json");
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    json doc = json::parse(run.out, nullptr, false);
    EXPECT_EQ(doc["error"]["kind"], "refused") << c.name;
    EXPECT_EQ(doc["error"]["message"], c.message) << c.name;
    EXPECT_EQ(doc["result"]["signedIn"], false) << c.name;
    EXPECT_EQ(doc["result"]["message"], c.message) << c.name;
    EXPECT_TRUE(doc["result"]["user"].is_null()) << c.name;
    EXPECT_TRUE(doc["result"]["scene"].is_null()) << c.name;
  }
  // Kills would be 1 if the stats of the run refused for ann's wrong password had been carried
  // out.
  EXPECT_EQ(SignedIn("")["result"]["user"]["Kills"], 0);
}

TEST_F(AccountCommandTest, UnknownOperationsAndBadArgumentsAreUsageErrors) {
  // Each entry breaks one rule: an unknown word, two numbers where stats takes three, a word for a
  // number, then waits that are negative, infinite, huge but finite, and just above an hour, and a
  // ban without its reason. Status 2 keeps these apart from a server's refusal, which is 1.
  for (const char* ops : {"fly", "stats 1 2", "coins-add many", "wait -1", "wait inf", "wait 1e300",
                          "wait 3601", "ban"}) {
    Outcome run = Account(std::string("signin ann pw-1234 ") + ops);
    EXPECT_EQ(run.status, 2) << ops << "\n" << run.out;
  }
  EXPECT_EQ(Account("").status, 2);
}

// The login server answer by answer, for the replies the local backend never gives.
class AccountCommandReplyTest : public ::testing::Test {
 protected:
  // The reply is the address and the game version joined by "|". Every test starts with this good
  // one, and a test about init replaces it by calling Answer again.
  AccountCommandReplyTest() { server.Answer("/game/init.php", 200, "10.0.0.7|2.5"); }

  Outcome Account(const std::string& args) {
    return testing_support::RunFpsclient("FPSCLIENT_LOGINSERVER_HOSTPATH=" + server.Url("/game"),
                                         "account " + args + " --data " + data.path());
  }
  // The texts of the error lines of a --json run.
  static std::vector<std::string> Errors(const json& doc) {
    // The order of the log is kept, so comparing the whole vector also checks how many error lines
    // there are.
    std::vector<std::string> lines;
    for (const auto& line : doc["log"]) {
      if (line["level"] == "error") lines.push_back(line["text"]);
    }
    return lines;
  }

  testing_support::ScriptedServer server;
  engine::TempFolder data;
};

// Empty strings and null are marks here, not texts: errorLine has to be tested for null before it
// is dereferenced, while message is never null.
struct NotSignedInCase {
  const char* what;
  testing_support::ScriptedAnswer answer;
  const char* message;    // shown; empty: the error text after "Error: "
  const char* errorLine;  // the one error line; null: none; empty: the message
};

// The command signs in through the login screen's controller: what it reports is what the screen
// shows and logs.
TEST_F(AccountCommandReplyTest, ASignInTheScreenDoesNotTakeReportsTheScreensMessageAndLogLine) {
  const char* unread = "The sign-in reply has 3 fields instead of at least 16.";
  // This string must outlive the table, which keeps only its c_str() pointer.
  const std::string unreadLine = std::string("Sign-in reply not understood: ") + unread;
  // The four replies end differently: a bare code with a text of its own, the word success in the
  // second field where it does not count, success with only 3 fields, and a failed HTTP exchange.
  // Just the last two leave an error line in the log.
  const NotSignedInCase cases[] = {
      {"refused",
       {200, "7"},
       "Your account is not active yet, verify your email to active.",
       nullptr},
      {"marker after field 0", {200, "2|success"}, "Unknown error: 2|success", nullptr},
      {"not read", {200, "success|ann|Ann"}, unread, unreadLine.c_str()},
      {"failed", {503, "down"}, "", ""},
  };
  for (const NotSignedInCase& c : cases) {
    SCOPED_TRACE(c.what);
    server.Answer("/game/login.php", c.answer);
    Outcome run = Account("signin ann pw-1234 stats 1 1 1 --json");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    json doc = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.out;
    EXPECT_EQ(doc["result"]["signedIn"], false);
    EXPECT_TRUE(doc["result"]["user"].is_null());
    const std::string message = doc["result"]["message"];
    if (*c.message) {
      EXPECT_EQ(message, c.message);
    } else {
      EXPECT_EQ(message, "Error: HTTP/1.1 503");
    }
    // A screen's refusal is the server's word; no answer, the transport's.
    EXPECT_EQ(doc["error"]["kind"], *c.message ? "refused" : "transport");
    EXPECT_EQ(doc["error"]["message"], message);
    const std::vector<std::string> errors = Errors(doc);
    if (!c.errorLine) {
      // The streamed part is evaluated only when the check fails, and then the vector has a front
      // element.
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      // An empty errorLine stands for the message itself, so the 503 case expects the single line
      // "Error: HTTP/1.1 503".
      EXPECT_EQ(errors, std::vector<std::string>{*c.errorLine ? c.errorLine : message});
    }
    Outcome text = Account("signin ann pw-1234");
    EXPECT_EQ(text.status, 1);
    // Other lines may come before it in text form; the message has to be the last.
    EXPECT_TRUE(text.out.ends_with(message + "\n")) << text.out;
  }
  // The server lives through the whole loop, so this count covers all four cases, each of which
  // asked for stats.
  EXPECT_EQ(server.Count("/game/database.php"), 0u) << "no operation runs without a sign-in";
}

TEST_F(AccountCommandReplyTest, AnInitReplyWithoutItsGameVersionOrWithoutAnAnswerFails) {
  const std::pair<testing_support::ScriptedAnswer, const char*> cases[] = {
      {{200, "10.0.0.7"}, "The init reply holds no game version: 10.0.0.7"},
      {{500, "10.0.0.7|2.5"}, "HTTP/1.1 500"},
  };
  for (const auto& [answer, line] : cases) {
    server.Answer("/game/init.php", answer);
    Outcome run = Account("init --json");
    EXPECT_EQ(run.status, 1) << line;
    json doc = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.out;
    EXPECT_EQ(Errors(doc), std::vector<std::string>{line});
    // The address stays null even for the reply that did hold one: an init reply is taken whole or
    // not at all.
    EXPECT_TRUE(doc["result"]["address"].is_null()) << line;
    EXPECT_TRUE(doc["result"]["gameVersion"].is_null()) << line;
  }
}

}  // namespace

}  // namespace fpsclient
