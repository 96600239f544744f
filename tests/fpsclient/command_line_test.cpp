// The program's command line: one table of commands, one reader of flags and one way of ending for
// all of them: the usage on --help and "help CMD", a usage error that names the argument, and
// under --json one document of the one envelope on standard output, whatever happened.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <netinet/in.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "backend/backend_fixture.h"
#include "fpsclient/program.h"

namespace fpsclient {

namespace {

using testing_support::ProgramRun;
using testing_support::RunFpsclient;
using Json = nlohmann::json;

// The program's own table, from its help: "backend" and "backend credit" and so on, one name for
// each command or subcommand a synopsis line shows ("ban|unban|activate" is three).
std::vector<std::string> TableNames() {
  // The names come from the running program, so a command added to its table reaches the tests
  // without an edit here. Parsing throws, and so fails the test, when the help is not JSON.
  ProgramRun run = RunFpsclient("", "help --json");
  const Json doc = Json::parse(run.out);
  std::vector<std::string> names;
  for (const Json& command : doc["result"]["commands"]) {
    const std::string name = command["name"];
    // Each synopsis line adds its own names and nothing removes repeats: two lines that differ
    // only in their arguments give the same name twice, and its case then runs twice.
    for (const Json& line : command["synopsis"]) {
      const std::string words = line;
      const std::size_t space = words.find(' ');
      // The second word runs to the next space or to the end of the line. In "backend credit X"
      // the spaces are at 7 and 14, so this takes 6 characters from 8: "credit". With no further
      // space the count becomes huge and substr stops at the end.
      const std::string second =
          space == std::string::npos
              ? ""
              : words.substr(space + 1, words.find(' ', space + 1) - space - 1);
      // Only a lower-case letter starts a subcommand; a placeholder, a bracket or a flag leaves
      // the bare command name. The cast keeps islower defined for negative char values.
      if (second.empty() || !std::islower(static_cast<unsigned char>(second[0]))) {
        names.push_back(name);
        continue;
      }
      // Cuts the word at its bars. "ban|unban|activate" has them at 3 and 9 and is 18 long, so the
      // pieces start at 0, 4 and 10; after the last one the position is 19, past the size, and the
      // loop ends.
      for (std::size_t at = 0; at <= second.size();) {
        const std::size_t bar = std::min(second.find('|', at), second.size());
        names.push_back(name + " " + second.substr(at, bar - at));
        at = bar + 1;
      }
    }
  }
  return names;
}

// A port that was free a moment ago, for a program that must be told one.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The zeroed address asks for port 0, which makes the system choose an unused port; getsockname
  // then reads back which one it chose.
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  // Closed before returning, so that the program under test can bind the port itself.
  close(fd);
  return ntohs(address.sin_port);
}

// Checks one --json run: one document, the envelope's keys, the exit code inside it.
void CheckEnvelope(const std::string& what, int status, const std::string& out, bool wantOk) {
  SCOPED_TRACE(what);
  // With exceptions off, text that is not exactly one document, such as two in a row or a stray
  // line after the first, gives a discarded value, which is no object. The ASSERT then leaves only
  // this helper; the calling test goes on.
  const Json doc = Json::parse(out, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << "not one JSON document:\n" << out;
  // The default is the opposite of what is wanted, so a missing "ok" fails just as a wrong one
  // does.
  EXPECT_EQ(doc.value("ok", !wantOk), wantOk) << out;
  EXPECT_EQ(doc["exitCode"], status) << out;
  EXPECT_EQ(wantOk, status == 0) << out;
  EXPECT_TRUE(doc["log"].is_array()) << out;
  EXPECT_TRUE(doc.contains("result")) << out;
  if (wantOk) {
    EXPECT_FALSE(doc.contains("error")) << out;
    // The four are ok, exitCode, log and result. The count is what catches a key nobody expected.
    EXPECT_EQ(doc.size(), 4u) << out;
  } else {
    ASSERT_TRUE(doc["error"].is_object()) << out;
    EXPECT_TRUE(doc["error"]["kind"].is_string()) << out;
    EXPECT_FALSE(doc["error"].value("message", "").empty()) << out;
    // Holds in both directions: the kind "usage" must come with exit code 2, and any other kind
    // with another code.
    EXPECT_EQ(doc["error"]["kind"] == "usage", status == 2) << out;
    // The same four keys and "error": a failure keeps its "result" key too.
    EXPECT_EQ(doc.size(), 5u) << out;
  }
}

// A local backend with a REST account (9777 / pw), a login-server player (meera / pw-5678) with
// an open support ticket, its database file, and settings that point the client at it.
class EveryCommandTest : public backend_testing::BackendTest {
 protected:
  // The backend has to be up first: the registrations and the ticket are requests to it, and the
  // settings file carries its port.
  void SetUp() override {
    auto options = Defaults();
    // A database file at a known path, because the backend subcommands under test are separate
    // processes that open it through --db.
    options.dbPath = db_;
    Begin(options);
    RegisterRest("9777", "pw");
    ASSERT_EQ(RegisterLogin("meera", "pw-5678").body, "success");
    const httplib::Params ticket{{"hash", backend_testing::H("meeraNick")},
                                 {"name", "meeraNick"},
                                 {"title", "Lost coins"},
                                 {"content", "Where?"},
                                 {"type", "1"}};
    ASSERT_EQ(Form("support", ticket).body, "success");
    const httplib::Params check{
        {"hash", backend_testing::H("meeraNick")}, {"name", "meeraNick"}, {"type", "2"}};
    // The ticket's number is taken from after the last bar of the reply; the reply-ticket case
    // needs it on its command line.
    const std::string open = Form("support", check).body;
    ticket_ = open.substr(open.rfind('|') + 1);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a program reads it.
    std::ofstream(config_) << Json{
        {"apiBaseURL", "http://127.0.0.1:" + std::to_string(backend_->Port()) + "/api/"},
        {"apiKey", backend_testing::kApiKey},
        {"loginServer",
         {{"hostPath", backend_->LoginHostPath()}, {"secretKey", backend_testing::kSecret}}},
        {"httpTimeoutSeconds", 5}};
    std::ofstream(passes_) << R"({"steps": [{"say": "hello"}]})";
    // A readable scenario whose check does not hold, so that running it ends with 1 and not with
    // the 2 of a usage error.
    std::ofstream(fails_)
        << R"({"steps": [{"load": "MainMenu"}, {"expect": {"nosuchobject.active": true}}]})";
    std::filesystem::create_directory(demo_);
    std::ofstream(demo_ + "/1.json") << R"({"steps": [{"say": "hello"}]})";
  }

  // A command that serves until told to stop: started on a free port, stopped with SIGTERM as
  // soon as the port answers; its standard output to the end.
  ProgramRun Serve(std::vector<std::string> args) {
    const int port = FreePort();
    for (std::string& word : args) {
      // The table of cases is written before a port is known, so it holds the word PORT and the
      // number goes in here.
      if (word == "PORT") word = std::to_string(port);
    }
    testing_support::RunningProgram program(args);
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 200000);
    bool answered = false;
    // Tries up to 200 times with 50 ms between, about ten seconds when each connection is refused
    // at once. A program that has already exited ends the wait early.
    for (int i = 0; i < 200 && !answered && !program.exited(); ++i) {
      // Any HTTP answer counts, an error status included: the result converts to true whenever a
      // response arrived.
      answered = static_cast<bool>(client.Get("/"));
      if (!answered) usleep(50000);
    }
    EXPECT_TRUE(answered) << args[0] << " did not serve";
    // Sent even when nothing answered, since the EXPECT above does not return; otherwise Wait
    // could hang on a program that is still running.
    program.Signal(SIGTERM);
    ProgramRun run;
    run.status = program.Wait();
    // The predicate never holds, so no text in the output ends the reading early.
    run.out = program.ReadUntil([](const std::string&) { return false; }, std::chrono::seconds(10));
    return run;
  }

  // Declared first because members are initialised in order and the paths below are built from it.
  engine::TempFolder temp_{"every-command-"};
  std::string db_ = temp_.path() + "/backend.db";
  std::string config_ = temp_.path() + "/settings.json";
  std::string passes_ = temp_.path() + "/passes.json";
  std::string fails_ = temp_.path() + "/fails.json";
  std::string demo_ = temp_.path() + "/demo";
  std::string data_ = temp_.path() + "/data";
  std::string ticket_;
};

// The cases run in the order of the program's table and share one database and one data folder, so
// each must hold after those before it.
TEST_F(EveryCommandTest, EachCommandAndSubcommandSpeaksTheOneEnvelopeAndHasItsUsage) {
  const std::string settings = " --config " + config_ + " --data " + data_;
  const std::string db = " --db " + db_;
  // A swarm's report, for its merge.
  const std::string report = temp_.path() + "/report.json";
  // The file holds the whole envelope of a swarm run, and that is the form the merge case is
  // given.
  std::ofstream(report) << RunFpsclient("", "swarm " + passes_ + " --players 2 --json").out;
  struct Case {
    std::string success;  // the words after "fpsclient", with standard input before them
    std::string failure;
    int failureStatus;
    bool serves = false;  // the success case serves until stopped
  };
  // A failure status of 2 stands for a command refused as given, such as a port "abc" or the same
  // report named twice; 1 stands for one that could not do its work, such as a wrong password or
  // an unknown player.
  const std::map<std::string, Case> cases = {
      {"demo", {"demo " + demo_ + " --config " + config_, "demo " + temp_.path() + "/none", 2}},
      {"run", {"run " + passes_ + settings, "run " + fails_ + settings, 1}},
      {"api",
       {"api login phoneNumber=9777 password=pw" + settings,
        "api login phoneNumber=9777 password=wrong" + settings, 1}},
      {"account init", {"account init" + settings, "account init --data " + data_, 2}},
      {"account signin",
       {"account signin meera pw-5678" + settings, "account signin meera wrong" + settings, 1}},
      {"view", {"view --port PORT" + settings, "view --port abc", 2, true}},
      {"swarm", {"swarm " + passes_ + " --players 2" + settings, "swarm " + passes_, 2}},
      {"swarm merge", {"swarm merge " + report, "swarm merge " + report + " " + report, 2}},
      {"json", {"json", "json", 1}},
      {"backend",
       {"backend --port PORT" + db, "backend --db " + temp_.path() + "/typo.db", 2, true}},
      {"backend credit", {"backend credit 9777 5" + db, "backend credit 1234 5" + db, 1}},
      {"backend player", {"backend player ravi pw-1" + db, "backend player meera pw" + db, 1}},
      {"backend reply-ticket",
       {"backend reply-ticket " + ticket_ + " Refunded" + db,
        "backend reply-ticket 999 nobody" + db, 1}},
      {"backend ban", {"backend ban meera" + db, "backend ban nobody" + db, 1}},
      {"backend unban", {"backend unban meera" + db, "backend unban nobody" + db, 1}},
      {"backend activate", {"backend activate meera" + db, "backend activate nobody" + db, 1}},
  };
  const std::vector<std::string> names = TableNames();
  // Guards against a help that lists too little: with no names at all, the loop below would pass
  // without running anything. Repeated names make the list longer, so the check is a minimum.
  ASSERT_GE(names.size(), cases.size());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto c = cases.find(name);
    ASSERT_NE(c, cases.end()) << "no case for a command of the table";
    // The json command reads its standard input.
    const std::string good = name == "json" ? "printf '[1]' |" : "";
    // Empty input is not JSON, so the same words that succeed above fail here.
    const std::string bad = name == "json" ? "printf '' |" : "";
    if (c->second.serves) {
      std::vector<std::string> words;
      // Serve takes a list of words, so the line is split at white space; no path in a serving
      // case may contain a space.
      std::istringstream split(c->second.success + " --json");
      for (std::string w; split >> w;)
        words.push_back(w);
      const ProgramRun served = Serve(words);
      // Being stopped by SIGTERM counts as success: the program must still write its envelope and
      // exit with 0.
      CheckEnvelope(name + " served", served.status, served.out, true);
    } else {
      const ProgramRun ok = RunFpsclient(good, c->second.success + " --json");
      if (name == "swarm") {
        // A swarm's progress line goes to standard error whatever the output.
        EXPECT_TRUE(ok.err.starts_with("swarm: ")) << ok.err;
      } else {
        EXPECT_EQ(ok.err, "") << c->second.success;
      }
      CheckEnvelope(c->second.success, ok.status, ok.out, true);
    }
    const ProgramRun failed = RunFpsclient(bad, c->second.failure + " --json");
    EXPECT_EQ(failed.status, c->second.failureStatus) << c->second.failure << "\n" << failed.out;
    EXPECT_EQ(failed.err, "") << c->second.failure << ": under --json an error is the envelope";
    CheckEnvelope(c->second.failure, failed.status, failed.out, false);

    // The command's own usage, the same three ways.
    const std::string command = name.substr(0, name.find(' '));
    const ProgramRun help = RunFpsclient("", "help " + command);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: fpsclient " + command)) << help.out;
    // A subcommand has no usage of its own: "backend credit --help" must print exactly what "help
    // backend" prints.
    EXPECT_EQ(RunFpsclient("", name + " --help").out, help.out);
    const ProgramRun helpJson = RunFpsclient("", command + " --help --json");
    CheckEnvelope(command + " --help --json", helpJson.status, helpJson.out, true);
    EXPECT_EQ(Json::parse(helpJson.out)["result"]["usage"], help.out);
  }
  // Only the successful credit of 5 reaches this account; the failing case names 1234, which was
  // never registered.
  EXPECT_EQ(Balance("9777"), 5) << "the credit went through";
}

TEST(CommandLine, HelpListsEveryCommandOfTheTable) {
  for (const char* args : {"--help", "-h", "help"}) {
    ProgramRun run = RunFpsclient("", args);
    EXPECT_EQ(run.status, 0) << args;
    // The surrounding spaces are part of the search, so a command's name inside a sentence does
    // not pass for its line in the list.
    for (const char* line : {"  demo [FOLDER]  ", "  run [--local-backend] SCENARIO.json  ",
                             "  api ENDPOINT", "  account signin NAME PASSWORD [OP ...]  sign in",
                             "  account init  ", "  backend player NAME PASSWORD [NICK]  ",
                             "  --config FILE", "fpsclient help [COMMAND]", "exit codes: 0"}) {
      EXPECT_NE(run.out.find(line), std::string::npos) << args << ": " << line << "\n" << run.out;
    }
  }
}

TEST(CommandLine, AUsageErrorNamesTheArgumentAndWhyThenTheCommandsUsage) {
  struct Case {
    const char* args;
    const char* line;   // the first line of standard error
    const char* usage;  // the usage that follows it
  };
  // An error met before the command is known, as in "--nosuch json", is told in the program's name
  // with the general usage; "json --nosuch" gets the command's name and usage. A shared flag is
  // judged once the command is known, so "--data X demo" and "demo --data X" read the same.
  const Case cases[] = {
      {"", "fpsclient: no command given", "usage: fpsclient COMMAND"},
      {"nosuch", "fpsclient: unknown command \"nosuch\"", "usage: fpsclient COMMAND"},
      {"help nosuch", "fpsclient: unknown command \"nosuch\"", "usage: fpsclient COMMAND"},
      {"--nosuch json", "fpsclient: unknown flag \"--nosuch\"", "usage: fpsclient COMMAND"},
      {"json --nosuch", "fpsclient json: unknown flag \"--nosuch\"", "usage: fpsclient json"},
      {"api nosuchendpoint", "fpsclient api: unknown endpoint \"nosuchendpoint\"",
       "usage: fpsclient api"},
      {"view --port abc", "fpsclient view: --port: \"abc\" is not a port number (0 to 65535)",
       "usage: fpsclient view"},
      {"backend frob", "fpsclient backend: unknown subcommand \"frob\"",
       "usage: fpsclient backend"},
      {"account frob", "fpsclient account: unknown subcommand \"frob\"",
       "usage: fpsclient account"},
      {"backend credit 9777 5 -x", "fpsclient backend: unknown flag \"-x\"",
       "usage: fpsclient backend"},
      {"backend --port", "fpsclient backend: --port needs a value", "usage: fpsclient backend"},
      {"backend --port 70000",
       "fpsclient backend: --port: \"70000\" is not a port number (0 to 65535)",
       "usage: fpsclient backend"},
      {"run --config", "fpsclient run: --config needs a value", "usage: fpsclient run"},
      {"run --local", "fpsclient run: unknown flag \"--local\"", "usage: fpsclient run"},
      {"run", "fpsclient run: no scenario file or folder given", "usage: fpsclient run"},
      // Flags the command cannot use, before its name or after it.
      {"demo --data X", "fpsclient demo: --data: fpsclient demo does not use it",
       "usage: fpsclient demo"},
      {"--data X demo", "fpsclient demo: --data: fpsclient demo does not use it",
       "usage: fpsclient demo"},
      {"json --config F", "fpsclient json: --config: fpsclient json does not use it",
       "usage: fpsclient json"},
      {"json --resources D", "fpsclient json: --resources: fpsclient json does not use it",
       "usage: fpsclient json"},
      {"backend credit 9777 5 --resources D",
       "fpsclient backend: --resources: fpsclient backend does not use it",
       "usage: fpsclient backend"},
      {"backend credit 9777 5 --config F",
       "fpsclient backend: --config: fpsclient backend credit does not use it",
       "usage: fpsclient backend"},
      {"backend ban meera --port 1",
       "fpsclient backend: --port: fpsclient backend ban does not use it",
       "usage: fpsclient backend"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunFpsclient("", c.args);
    EXPECT_EQ(run.status, 2) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.line) << c.args << "\n" << run.err;
    // The two line breaks require a blank line between the error and the usage.
    EXPECT_NE(run.err.find(std::string("\n\n") + c.usage), std::string::npos) << c.args << "\n"
                                                                              << run.err;
  }
}

// A settings file that is not there stops every command that reads one the same way.
TEST(CommandLine, ASettingsFileThatIsNotThereIsRefusedByEveryCommandThatTakesOne) {
  testing_support::TempFolder folder;
  const std::string scenario = folder.path() + "/scenario.json";
  // A valid scenario, so that the missing settings file is the only thing left to refuse.
  std::ofstream(scenario) << R"({"steps": [{"say": "hello"}]})";
  for (const std::string& command :
       {std::string("demo"), "run " + scenario, std::string("api login"),
        std::string("account init"), std::string("account signin a b"), std::string("view"),
        std::string("backend"), "swarm " + scenario + " --players 1"}) {
    ProgramRun run = RunFpsclient("", command + " --config /nonexistent");
    // Errors carry the first word only: "account init" is reported as "account".
    const std::string name = command.substr(0, command.find(' '));
    EXPECT_EQ(run.status, 2) << command << "\n" << run.err;
    EXPECT_TRUE(run.err.starts_with("fpsclient " + name + ": --config: /nonexistent: ")) << run.err;
  }
}

TEST(CommandLine, FlagsEndAtADoubleDashAndSharedOptionsStandBeforeOrAfterTheName) {
  struct Case {
    const char* args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      // After "--" a word that looks like a flag is a word: here a file that is not there.
      {"run -- --json", 2, "--json: no such file"},
      {"-- run --json", 2, "--json: no such file"},
      {"api --help", 0, ""},
  };
  // The error on standard error also shows that "--json" was not taken as a flag; as one, it would
  // have moved the error into an envelope on standard output.
  for (const Case& c : cases) {
    ProgramRun run = RunFpsclient("", c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    // An empty text is found at the start of any string, so the "api --help" row checks its status
    // alone.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
  }
  const std::string input = R"(printf '[1]' |)";
  for (const char* args : {"--json json", "json --json"}) {
    ProgramRun run = RunFpsclient(input, args);
    EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
    // The result is the string "[1]", not an array with a one in it.
    EXPECT_EQ(Json::parse(run.out)["result"], "[1]") << args;
  }
}

}  // namespace

}  // namespace fpsclient
