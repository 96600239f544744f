// The program's backend command, run as a developer runs it: serving until SIGTERM, and
// crediting a wallet in the database file.

#include <signal.h>

#include <filesystem>
#include <regex>

#include "backend_fixture.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/program.h"

namespace fpsclient::backend_testing {
namespace {

using Program = testing_support::RunningProgram;

// An in-process backend on a database file in a fresh folder, which the program may share.
class BackendCommandTest : public BackendTest {
 protected:
  // The path goes into the options before Begin, which starts the backend on it at once. That
  // backend stays open through the whole test, so a program given db_ works on a file that another
  // process is using.
  void SetUp() override {
    db_ = (folder_ / "backend.db").string();
    auto options = Defaults();
    options.dbPath = db_;
    Begin(options);
  }
  void TearDown() override { End(); }

  engine::TempFolder temp_{"backend-command-"};
  std::filesystem::path folder_ = temp_.path();
  std::string db_;
};

TEST_F(BackendCommandTest, ServesOnLoopbackWithTheSettingsKeyUntilSigterm) {
  std::string served = (folder_ / "served.db").string();
  // Port 0 lets the system pick a free port, so the port has to be read from the program's output.
  Program program({"backend", "--port", "0", "--create", "--db", served},
                  {"FPSCLIENT_APIKEY=Cmd12345", "FPSCLIENT_LOGINSERVER_SECRETKEY=cmd-secret"});
  std::string out = program.ReadUntil("press Ctrl-C");
  std::smatch url;
  ASSERT_TRUE(
      std::regex_search(out, url, std::regex(R"(REST API: +http://127\.0\.0\.1:(\d+)/api/)")))
      << out;
  EXPECT_EQ(out.find("no apiKey"), std::string::npos) << "the key came from the settings";

  httplib::Client client("127.0.0.1", std::stoi(url[1]));
  auto answer =
      client.Post("/api/gameVersionCheck", R"({"apiKey":"Cmd12345","version":"5","gameId":3})",
                  "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(json::parse(answer->body).value("status", -1), 1);
  auto init = client.Get("/game/init.php");
  ASSERT_TRUE(init);
  EXPECT_EQ(init->status, 200);

  program.Signal(SIGTERM);
  // Status 0 shows that the program handled the signal and ended by itself; the signal's default
  // action would have killed it.
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_NE(program.ReadUntil("local backend stopped").find("local backend stopped"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(served));
}

// A phone's link: https with the run's certificate, whose file the program names for caFile,
// behind a round trip and a bandwidth; values it cannot read end it before it serves.
TEST_F(BackendCommandTest, ServesHttpsOverASlowLinkNamingItsCertificate) {
  const std::string served = (folder_ / "served.db").string();
  Program program({"backend", "--port", "0", "--create", "--db", served, "--latency", "20ms",
                   "--bandwidth", "10mbit", "--tls"},
                  {"FPSCLIENT_APIKEY=Cmd12345", "FPSCLIENT_LOGINSERVER_SECRETKEY=cmd-secret"});
  const std::string out = program.ReadUntil("press Ctrl-C");
  EXPECT_NE(out.find("behind a link of 20 ms round trip, 10 Mbit/s each way"), std::string::npos)
      << out;
  std::smatch certificate, url;
  ASSERT_TRUE(std::regex_search(out, certificate, std::regex(R"(certificate: +(\S+) )"))) << out;
  EXPECT_EQ(certificate[1], served + ".certificate.pem");
  ASSERT_TRUE(
      std::regex_search(out, url, std::regex(R"(REST API: +https://127\.0\.0\.1:(\d+)/api/)")))
      << out;
  httplib::SSLClient client("127.0.0.1", std::stoi(url[1]));
  // The client verifies the server against the file the program named, so an answer below shows
  // that this file fits the certificate the server presents.
  client.set_ca_cert_path(certificate[1].str().c_str());
  client.enable_server_certificate_verification(true);
  auto answer =
      client.Post("/api/gameVersionCheck", R"({"apiKey":"Cmd12345","version":"5","gameId":3})",
                  "application/json");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(json::parse(answer->body).value("status", -1), 1);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);

  // A latency without a unit, one without a number, a bandwidth in a unit that is not accepted and
  // one below zero. The first program has already made the database, so status 2 here comes from
  // the value and not from a missing file.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--latency", "150"},
                                              {"--latency", "fast"},
                                              {"--bandwidth", "1mb"},
                                              {"--bandwidth", "-1mbit"}}) {
    Program refused({"backend", "--port", "0", "--db", served, bad[0], bad[1]}, {});
    EXPECT_EQ(refused.Wait(), 2) << bad[0] << " " << bad[1];
  }
  // The link is the server's: a tool on its database does not take it.
  EXPECT_EQ(Program({"backend", "ban", "meera", "--db", served, "--tls"}, {}).Wait(), 2);
}

TEST_F(BackendCommandTest, MakesUpAndShowsKeysTheSettingsLack) {
  // Both settings are given but empty, which counts as lacking, so the program makes up an apiKey
  // of eight letters or digits.
  Program program({"backend", "--port", "0", "--create", "--db", (folder_ / "served.db").string()},
                  {"FPSCLIENT_APIKEY=", "FPSCLIENT_LOGINSERVER_SECRETKEY="});
  std::string out = program.ReadUntil("press Ctrl-C");
  std::smatch key;
  EXPECT_TRUE(std::regex_search(out, key, std::regex("no apiKey .* using [A-Za-z0-9]{8} for")))
      << out;
  EXPECT_NE(out.find("no loginServer.secretKey"), std::string::npos) << out;
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(), 0);
}

// A slip in a database's name would otherwise quietly start an empty database.
TEST_F(BackendCommandTest, ADatabaseThatIsNotThereIsRefusedUnlessCreateSaysToMakeOne) {
  const std::string typo = (folder_ / "typo.db").string();
  const std::vector<std::string> commands[] = {
      {"credit", "9777", "5"},     {"player", "meera", "pw-5678"},
      {"reply-ticket", "1", "hi"}, {"ban", "meera"},
      {"unban", "meera"},          {"activate", "meera"},
  };
  for (const auto& words : commands) {
    std::string args = "backend";
    for (const auto& word : words)
      args += " " + word;
    const auto run = testing_support::RunFpsclient("", args + " --db " + typo);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_TRUE(run.err.starts_with("fpsclient backend: --db: " + typo +
                                    " is not there (--create makes a new database)\n"))
        << run.err;
    // A file left behind by a refusal would let the next run with the same wrong name go ahead.
    EXPECT_FALSE(std::filesystem::exists(typo)) << args;
    // The default database of a data folder is refused the same way.
    const auto byFolder =
        testing_support::RunFpsclient("", args + " --data " + folder_.string() + "/none");
    EXPECT_EQ(byFolder.status, 2) << args << byFolder.err;
  }
  Program server({"backend", "--port", "0", "--db", typo}, {});
  EXPECT_EQ(server.Wait(), 2);
  EXPECT_FALSE(std::filesystem::exists(typo));

  // With --create even a tool makes the file. The ban after it needs no --create, and its status 0
  // shows that the player was stored there.
  EXPECT_EQ(Program({"backend", "player", "meera", "pw-5678", "--db", typo, "--create"}, {}).Wait(),
            0);
  EXPECT_TRUE(std::filesystem::exists(typo));
  EXPECT_EQ(Program({"backend", "ban", "meera", "--db", typo}, {}).Wait(), 0);

  // The server makes its default database, there being nothing to mistype.
  const std::filesystem::path data = folder_ / "data";
  std::filesystem::create_directory(data);
  Program defaulted({"backend", "--port", "0", "--data", data.string()}, {});
  defaulted.ReadUntil("press Ctrl-C");
  defaulted.Signal(SIGTERM);
  EXPECT_EQ(defaulted.Wait(), 0);
  EXPECT_TRUE(std::filesystem::exists(data / "backend.db"));
}

TEST_F(BackendCommandTest, CreditAddsRupeesToAnAccountOfTheRunningBackendsDatabase) {
  RegisterRest("9777", "pw");
  struct Case {
    std::vector<std::string> args;
    int exit;
  };
  // Status 0 means done, 2 that the arguments cannot be used (an amount that is no number, is zero
  // or is absent) and 1 that they are sound but the account does not exist. Only the first row may
  // move money.
  const Case cases[] = {
      {{"backend", "credit", "9777", "75", "--db", db_}, 0},
      {{"backend", "credit", "9777", "abc", "--db", db_}, 2},
      {{"backend", "credit", "9777", "0", "--db", db_}, 2},
      {{"backend", "credit", "1234", "5", "--db", db_}, 1},
      {{"backend", "credit", "9777", "--db", db_}, 2},
  };
  for (const Case& c : cases) {
    Program program(c.args, {});
    EXPECT_EQ(program.Wait(), c.exit) << c.args[3];
  }
  // The backend that was running all along is asked, so it must see what another process wrote. A
  // new wallet holds 0, and 0 + 75 = 75 shows that the four refused credits added nothing.
  EXPECT_EQ(Balance("9777"), 75);
}

TEST_F(BackendCommandTest, PlayerAddsALoginServerAccountThatSignsInAtOnce) {
  Program add({"backend", "player", "meera", "pw-5678", "Meera", "--db", db_}, {});
  EXPECT_EQ(add.Wait(), 0);
  Program again({"backend", "player", "meera", "other", "--db", db_}, {});
  EXPECT_EQ(again.Wait(), 1) << "the name is taken";
  // "|" separates the fields of the sign-in reply, so a name holding it would shift the fields
  // after it.
  Program bad({"backend", "player", "a|b", "pw", "--db", db_}, {});
  EXPECT_EQ(bad.Wait(), 1);
  auto fields = SignIn("meera", "pw-5678");
  // Guards the indexes below: field 2 is the nickname and field 10 the coins, 100 for a player
  // added without an amount.
  ASSERT_GE(fields.size(), 16u);
  EXPECT_NE(fields[0].find("success"), std::string::npos);
  EXPECT_EQ(fields[2], "Meera");
  EXPECT_EQ(fields[10], "100");
}

TEST_F(BackendCommandTest, StaffCommandsAnswerTicketsBanAndActivateAccounts) {
  ASSERT_EQ(Program({"backend", "player", "meera", "pw-5678", "Meera", "--db", db_}, {}).Wait(), 0);
  // The support form carries H of the nickname, not of the login name. Type 1 opens a ticket; type
  // 2, further down, asks for the open one.
  const httplib::Params ticket{{"hash", H("Meera")},
                               {"name", "Meera"},
                               {"title", "Lost coins"},
                               {"content", "Where did they go?"},
                               {"type", "1"}};
  ASSERT_EQ(Form("support", ticket).body, "success");
  const httplib::Params check{{"hash", H("Meera")}, {"name", "Meera"}, {"type", "2"}};
  const std::string open = Form("support", check).body;
  // The id is what follows the last "|". Without any "|", rfind gives npos, npos + 1 wraps to 0,
  // and the whole body would be taken as the id.
  const std::string id = open.substr(open.rfind('|') + 1);

  // An unknown ticket or player gives 1, an id that is no number gives 2. The good reply goes
  // first, so the check after the loop also shows that the failed ones left it alone.
  const std::pair<std::vector<std::string>, int> commands[] = {
      {{"backend", "reply-ticket", id, "Refunded, sorry!", "--db", db_}, 0},
      {{"backend", "reply-ticket", "999", "nobody", "--db", db_}, 1},
      {{"backend", "reply-ticket", "x", "nobody", "--db", db_}, 2},
      {{"backend", "ban", "nobody", "--db", db_}, 1},
  };
  for (const auto& [args, exit] : commands) {
    EXPECT_EQ(Program(args, {}).Wait(), exit) << args[1] << " " << args[2];
  }
  EXPECT_EQ(Form("support", check).body, "reply|Where did they go?|Refunded, sorry!|" + id);

  // The question is asked by login name. The running backend must answer as the ban and its
  // lifting left the file, without a restart.
  const httplib::Params byName{{"typ", "1"}, {"name", "meera"}};
  ASSERT_EQ(Program({"backend", "ban", "meera", "--db", db_}, {}).Wait(), 0);
  EXPECT_EQ(Form("banlist", byName).body, "yes");
  ASSERT_EQ(Program({"backend", "unban", "meera", "--db", db_}, {}).Wait(), 0);
  EXPECT_EQ(Form("banlist", byName).body, "no");

  // An emailVerification of "0" leaves the account waiting for activation, unlike the "1" that
  // RegisterLogin sends. The hash covers the name followed directly by the password, here "ravi" +
  // "pw-1234".
  const httplib::Params signUp{{"name", "ravi"},        {"nick", "Ravi"},
                               {"password", "pw-1234"}, {"kills", "0"},
                               {"deaths", "0"},         {"score", "0"},
                               {"coins", "100"},        {"email", "ravi@example.com"},
                               {"multiemail", "0"},     {"emailVerification", "0"},
                               {"uIP", "127.0.0.1"},    {"hash", H("ravipw-1234")}};
  ASSERT_EQ(Form("register", signUp).body, "success");
  // Until the account is activated, even the right password gets the single field "7" instead of
  // the full reply.
  EXPECT_EQ(SignIn("ravi", "pw-1234"), std::vector<std::string>{"7"});
  ASSERT_EQ(Program({"backend", "activate", "ravi", "--db", db_}, {}).Wait(), 0);
  EXPECT_NE(SignIn("ravi", "pw-1234")[0].find("success"), std::string::npos);
}

}  // namespace
}  // namespace fpsclient::backend_testing
