// The login server's scripts over real HTTP: the request hash, the error codes, the sign-in reply
// layout, the data markers, bans, e-mail verification, the password reset and support tickets.

#include <regex>

#include "backend_fixture.h"

namespace fpsclient::backend_testing {
namespace {

class LoginServerTest : public BackendTest {
 protected:
  // Registers and signs in; returns the account ID.
  std::string Account(const std::string& name, const std::string& password = "pw") {
    EXPECT_EQ(RegisterLogin(name, password).body, "success");
    return SignIn(name, password).at(8);
  }
};

TEST_F(LoginServerTest, InitAnswersTheCallersAddressAndTheGameVersion) {
  auto init = Get("/game/init.php");
  EXPECT_EQ(init.http, 200);
  EXPECT_EQ(init.body, "127.0.0.1|1.0");
}

TEST_F(LoginServerTest, EveryHashedRequestWithAWrongOrMissingHashIsRefusedAndChangesNothing) {
  std::string id = Account("hashy");
  struct Case {
    std::string what;
    std::string script;
    httplib::Params fields;
  };
  const std::vector<Case> cases = {
      {"register",
       "register",
       {{"name", "other"},
        {"nick", "o"},
        {"password", "pw"},
        {"kills", "0"},
        {"deaths", "0"},
        {"score", "0"},
        {"coins", "0"},
        {"email", "none"},
        {"multiemail", "0"},
        {"emailVerification", "1"},
        {"uIP", ""}}},
      {"reset step 1",
       "resetpassword",
       {{"name", "hashy"}, {"email", "none"}, {"key", "LS-abc"}, {"step", "1"}}},
      {"reset step 2",
       "resetpassword",
       {{"name", "hashy"}, {"password", "x"}, {"key", "LS-abc"}, {"step", "2"}}},
      {"change password",
       "changepassword",
       {{"id", id}, {"password", "pw"}, {"newpassword", "new"}}},
      {"statistics",
       "database",
       {{"kills", "9"}, {"deaths", "9"}, {"score", "9"}, {"name", "hashy"}, {"typ", "1"}}},
      {"play time", "database", {{"playTime", "60"}, {"name", "hashy"}, {"typ", "3"}}},
      {"nick name", "database", {{"name", "hashy"}, {"nick", "Renamed"}, {"typ", "4"}}},
      {"coins", "database", {{"coins", "999"}, {"name", id}, {"typ", "6"}}},
      {"purchase",
       "database",
       {{"typ", "7"}, {"name", id}, {"data", R"({"productID":"p","coins":5,"receipt":"r"})"}}},
      {"value", "database", {{"typ", "8"}, {"name", id}, {"key", "meta"}, {"data", "{}"}}},
      {"ban",
       "ban",
       {{"name", "hashy"}, {"reason", "r"}, {"myIP", ""}, {"mBy", "Admin"}, {"type", "1"}}},
      {"ticket",
       "support",
       {{"name", "hashyNick"}, {"title", "Help"}, {"content", "Please help me"}, {"type", "1"}}},
  };
  for (const Case& c : cases) {
    for (const char* hash :
         std::initializer_list<const char*>{"", "0123456789abcdef0123456789abcdef", nullptr}) {
      httplib::Params fields = c.fields;
      if (hash) fields.emplace("hash", hash);
      auto answer = Form(c.script, fields);
      EXPECT_EQ(answer.http, 403) << c.what << ", hash " << (hash ? hash : "(none)");
      EXPECT_EQ(answer.body, "Invalid request hash") << c.what;
    }
  }
  auto fields = SignIn("hashy", "pw");
  ASSERT_EQ(fields.size(), 16u);
  EXPECT_EQ(fields[2], "hashyNick");
  EXPECT_EQ(fields[3], "0");
  EXPECT_EQ(fields[6], "0");
  EXPECT_EQ(fields[7], "0");
  EXPECT_EQ(fields[10], "100");
  EXPECT_EQ(fields[15], "");
  EXPECT_EQ(Form("login", {{"name", "other"}, {"password", "pw"}}).body, "1");
}

TEST_F(LoginServerTest, AnUpperCaseHashIsAcceptedToo) {
  std::string hash = H("casepw");
  for (char& c : hash)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto answer = Form("register", {{"name", "case"},
                                  {"nick", "Case"},
                                  {"password", "pw"},
                                  {"kills", "0"},
                                  {"deaths", "0"},
                                  {"score", "0"},
                                  {"coins", "0"},
                                  {"email", "none"},
                                  {"multiemail", "0"},
                                  {"emailVerification", "1"},
                                  {"uIP", ""},
                                  {"hash", hash}});
  EXPECT_EQ(answer.body, "success");
}

TEST_F(LoginServerTest, ANameOutsideAsciiIsHashedWithQuestionMarksAsTheGameDoes) {
  std::string name = "Zo\xC3\xAB";  // Zoë
  auto answer = Form("register", {{"name", name},
                                  {"nick", "Zoe"},
                                  {"password", "pw"},
                                  {"kills", "0"},
                                  {"deaths", "0"},
                                  {"score", "0"},
                                  {"coins", "0"},
                                  {"email", "none"},
                                  {"multiemail", "0"},
                                  {"emailVerification", "1"},
                                  {"uIP", ""},
                                  {"hash", H("Zo?pw")}});
  EXPECT_EQ(answer.body, "success");
  EXPECT_EQ(SignIn(name, "pw").at(1), name);
}

TEST_F(LoginServerTest, RefusalsCarryTheGamesErrorCodes) {
  std::string id = Account("coder");
  ASSERT_EQ(RegisterLogin("mailer", "pw", "mailer@example.com").body, "success");
  struct Case {
    const char* what;
    TextAnswer answer;
    std::string code;
  };
  const Case cases[] = {
      {"unknown user", Form("login", {{"name", "nobody"}, {"password", "pw"}}), "1"},
      {"wrong password", Form("login", {{"name", "coder"}, {"password", "PW"}}), "2"},
      {"name taken", RegisterLogin("coder", "other"), "3"},
      {"invalid e-mail", RegisterLogin("fresh", "pw", "not an address"), "4"},
      {"e-mail taken", RegisterLogin("fresh", "pw", "Mailer@example.com"), "5"},
      {"unknown id",
       Form("changepassword",
            {{"id", "4242"}, {"password", "pw"}, {"newpassword", "x"}, {"hash", H("4242")}}),
       "8"},
      {"current password wrong",
       Form("changepassword",
            {{"id", id}, {"password", "nope"}, {"newpassword", "x"}, {"hash", H(id)}}),
       "2"},
      {"e-mail of another account",
       Form("resetpassword", {{"name", "coder"},
                              {"email", "mailer@example.com"},
                              {"key", "LS-12345678"},
                              {"step", "1"},
                              {"hash", H("mailer@example.com")}}),
       "9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer.http, 200) << c.what;
    EXPECT_EQ(c.answer.body, c.code) << c.what;
  }
}

TEST_F(LoginServerTest, AnAccountAwaitingVerificationSignsInOnlyAfterTheMailedLink) {
  auto answer = Form("register", {{"name", "verif"},
                                  {"nick", "Veri"},
                                  {"password", "pw"},
                                  {"kills", "0"},
                                  {"deaths", "0"},
                                  {"score", "0"},
                                  {"coins", "0"},
                                  {"email", "veri@example.com"},
                                  {"multiemail", "0"},
                                  {"emailVerification", "0"},
                                  {"uIP", "10.1.1.1"},
                                  {"hash", H("verifpw")}});
  ASSERT_EQ(answer.body, "success");
  EXPECT_EQ(Form("login", {{"name", "verif"}, {"password", "pw"}}).body, "7");

  std::smatch link;
  std::string mail = captured_->LastMailTo("veri@example.com");
  ASSERT_TRUE(std::regex_search(mail, link, std::regex("/game/register\\.php\\?\\S+"))) << mail;
  EXPECT_EQ(Get(link[0].str() + "0").http, 400) << "a changed token";
  EXPECT_EQ(Get(link[0].str()).http, 200);
  EXPECT_EQ(SignIn("verif", "pw").at(0), "success");
  EXPECT_EQ(Get(link[0].str()).http, 400) << "the link works once";
}

TEST_F(LoginServerTest, TheSignInReplyHasSixteenFieldsWithEverySavedValue) {
  std::string id = Account("full");
  ASSERT_TRUE(backend_->AddFriend("full", "amy"));
  ASSERT_TRUE(backend_->AddFriend("full", "bo"));
  ASSERT_TRUE(backend_->SetPurchases("full", "0,3-2,1-"));
  std::string meta = R"({"rawData":{"WeaponsLoadouts":"1,2","ClassKit":3}})";
  struct Save {
    httplib::Params fields;
    std::string reply;
  };  // in order: each save builds on the one before
  const Save saves[] = {
      {{{"kills", "12"},
        {"deaths", "3"},
        {"score", "450"},
        {"name", "full"},
        {"typ", "1"},
        {"hash", H("full")}},
       "success"},
      {{{"playTime", "60"}, {"name", "full"}, {"typ", "3"}, {"hash", H("full")}}, "successpt"},
      {{{"playTime", "30"}, {"name", "full"}, {"typ", "3"}, {"hash", H("full")}}, "successpt"},
      {{{"name", "full"}, {"nick", "Fuller"}, {"typ", "4"}, {"hash", H("full")}}, "successcn"},
      {{{"coins", "70"}, {"name", id}, {"typ", "6"}, {"hash", H(id)}}, "save"},
      {{{"hash", H(id)},
        {"typ", "7"},
        {"name", id},
        {"data", R"({"productID":"coins_100","coins":100,"receipt":"rcpt-1"})"}},
       "success170"},
      {{{"hash", H(id)},
        {"typ", "7"},
        {"name", id},
        {"data", R"({"productID":"coins_100","coins":100,"receipt":"rcpt-1"})"}},
       "Purchase recorded before"},
      {{{"hash", H(id)}, {"typ", "8"}, {"name", id}, {"key", "meta"}, {"data", meta}}, "save"},
      // The purchase record is the server's: a player saving one would grant themselves items.
      {{{"hash", H(id)}, {"typ", "8"}, {"name", id}, {"key", "purchases"}, {"data", "0,9-9,9-"}},
       "Reserved key"},
      {{{"hash", H(id)}, {"typ", "8"}, {"name", id}, {"key", "meta"}, {"data", "a|b"}},
       "Value may not hold |"},
  };
  for (const Save& s : saves) {
    EXPECT_EQ(Form("database", s.fields).body, s.reply) << "typ " << s.fields.find("typ")->second;
  }
  const std::vector<std::string> expected = {
      "success", "full", "Fuller", "12",  "3",         "450", "90",
      "0",       id,     "amy/bo", "170", "127.0.0.1", "none"};  // the address of the last sign-in
  auto fields = SignIn("full", "pw");
  ASSERT_EQ(fields.size(), 16u);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(fields[i], expected[i]) << i;
  EXPECT_EQ(fields[14], "0,3-2,1-");
  EXPECT_EQ(fields[15], meta);
}

TEST_F(LoginServerTest, ABannedAccountAnswersYesToTheBanListAndTheUserLookup) {
  Account("rogue");
  Account("bystander");
  httplib::Params check = {{"typ", "1"}, {"name", "rogue"}};
  EXPECT_EQ(Form("banlist", check).body, "no");
  EXPECT_EQ(Form("ban", {{"name", "rogue"},
                         {"reason", "cheating"},
                         {"myIP", "10.0.0.7"},
                         {"mBy", "Admin"},
                         {"type", "1"},
                         {"hash", H("rogue")}})
                .body,
            "success");
  EXPECT_EQ(Form("banlist", check).body, "yes");
  EXPECT_EQ(Form("requestuser", {{"typ", "2"}, {"name", "rogue"}}).body, "yes");
  EXPECT_EQ(Form("requestuser", {{"typ", "2"}, {"name", "bystander"}}).body, "no");
  EXPECT_EQ(SignIn("rogue", "pw").at(7), "3");
}

TEST_F(LoginServerTest, TheResetKeyFromStepOneSetsTheNewPasswordOnce) {
  ASSERT_EQ(RegisterLogin("forgetful", "old", "forget@example.com").body, "success");
  auto step1 = Form("resetpassword", {{"name", "forgetful"},
                                      {"email", "forget@example.com"},
                                      {"key", "LS-Ab3dE6gH"},
                                      {"step", "1"},
                                      {"hash", H("forget@example.com")}});
  ASSERT_EQ(step1.body, "success");
  EXPECT_NE(captured_->LastMailTo("forget@example.com").find("LS-Ab3dE6gH"), std::string::npos);

  auto step2 = [&](const std::string& key, const std::string& password) {
    return Form("resetpassword", {{"name", "forgetful"},
                                  {"password", password},
                                  {"key", key},
                                  {"step", "2"},
                                  {"hash", H("forgetful")}})
        .body;
  };
  EXPECT_EQ(step2("LS-wrongkey", "new").find("success"), std::string::npos);
  EXPECT_EQ(step2("LS-Ab3dE6gH", "new"), "success");
  EXPECT_EQ(SignIn("forgetful", "new").at(0), "success");
  EXPECT_EQ(Form("login", {{"name", "forgetful"}, {"password", "old"}}).body, "2");
  EXPECT_EQ(step2("LS-Ab3dE6gH", "third").find("success"), std::string::npos);
}

TEST_F(LoginServerTest, AChangedPasswordReplacesTheOldOne) {
  std::string id = Account("changer", "first");
  EXPECT_EQ(Form("changepassword",
                 {{"id", id}, {"password", "first"}, {"newpassword", "second"}, {"hash", H(id)}})
                .body,
            "success");
  EXPECT_EQ(Form("login", {{"name", "changer"}, {"password", "first"}}).body, "2");
  EXPECT_EQ(SignIn("changer", "second").at(0), "success");
}

TEST_F(LoginServerTest, ATicketIsWrittenAnsweredByStaffAndClosed) {
  Account("helpme");
  const std::string nick = "helpmeNick";
  auto support = [&](httplib::Params fields) {
    fields.emplace("hash", H(nick));
    fields.emplace("name", nick);
    return Form("support", fields).body;
  };
  EXPECT_EQ(support({{"type", "2"}}).find("reply"), std::string::npos) << "no ticket yet";
  EXPECT_EQ(support({{"title", "Lost"}, {"content", "My coins|are gone"}, {"type", "1"}}),
            "success");
  EXPECT_EQ(support({{"title", "More"}, {"content", "Another one"}, {"type", "1"}}).find("success"),
            std::string::npos)
      << "one open ticket at a time";

  std::smatch ticket;
  std::string open = support({{"type", "2"}});
  ASSERT_TRUE(std::regex_match(open, ticket, std::regex(R"(reply\|My coins/are gone\|\|(\d+))")))
      << open;
  std::string ticketId = ticket[1];
  ASSERT_TRUE(backend_->ReplyToTicket(std::stoi(ticketId), "Refunded"));
  EXPECT_EQ(support({{"type", "2"}}), "reply|My coins/are gone|Refunded|" + ticketId);

  EXPECT_EQ(
      Form("support",
           {{"hash", H("someoneNick")}, {"name", "someoneNick"}, {"id", ticketId}, {"type", "5"}})
          .body.find("success"),
      std::string::npos)
      << "only the owner closes a ticket";
  EXPECT_EQ(support({{"id", ticketId}, {"type", "5"}}), "success");
  EXPECT_EQ(support({{"type", "2"}}).find("reply"), std::string::npos);
}

TEST_F(LoginServerTest, ScriptNamesFollowTheOptions) {
  auto options = Defaults();
  options.scripts = {{"Init", "start"}, {"Login", "signin"}};
  Begin(options);
  EXPECT_EQ(Get("/game/start.php").http, 200);
  EXPECT_EQ(Get("/game/init.php").http, 404);
  EXPECT_EQ(RegisterLogin("renamed", "pw").body, "success");
  EXPECT_EQ(Form("signin", {{"name", "renamed"}, {"password", "pw"}}).body.substr(0, 7), "success");
}

}  // namespace
}  // namespace fpsclient::backend_testing
