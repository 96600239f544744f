// What the program reads from outside, handed over the way a player's phone or shell would: the
// operator's answers, the sign-in reply, the deployment settings, the settings assets and
// scenario files. JSON nested far too deep is refused before anything is built from it, and a
// local file is read only when it is a regular file within the limit of its kind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/program.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using testing_support::ProgramRun;

// A hundred thousand levels with another member after them: the shape that overflowed the stack
// while the document was being built.
std::string DeepDocument(const std::string& member) {
  constexpr std::size_t kDepth = 100000;
  return R"({"a":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + "," + member + "}";
}

// The first fields of a sign-in reply; field 15, the free-form data, follows.
constexpr const char* kSignInFields =
    "success|ann|Ann|3|2|100|3660|0|42|bob/cy|250|10.0.0.9|a@b.in|2026-01-01|0,3-2,1-|";

// The start of what the program wrote: enough to see why, without a hundred thousand brackets.
std::string Shown(const ProgramRun& run) {
  return "stdout: " + run.out.substr(0, 600) + "\nstderr: " + run.err.substr(0, 600);
}

class OutsideInputTest : public ::testing::Test {
 protected:
  OutsideInputTest() {
    server.Answer("/api/gameVersionCheck", 200, R"({"status":1})");
    server.Answer("/game/init.php", 200, "127.0.0.1|2.5");
  }

  // Writes the file (folders included) under the test's folder; its path.
  std::string Write(const std::string& name, const std::string& content) {
    const std::filesystem::path path = files.path() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
    return path.string();
  }
  std::string Fifo(const std::string& name) {
    const std::filesystem::path path = files.path() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path.string();
  }

  // `prefix` goes between the servers' addresses and the program.
  ProgramRun Fpsclient(const std::string& args, const std::string& prefix = "") {
    return testing_support::RunFpsclient("FPSCLIENT_APIBASEURL=" + server.Url("/api/") +
                                             " FPSCLIENT_APIKEY=k FPSCLIENT_LOGINSERVER_HOSTPATH=" +
                                             server.Url("/game") + " " + prefix,
                                         "--data " + data.path() + " " + args);
  }

  testing_support::ScriptedServer server;
  engine::TempFolder files;
  engine::TempFolder data;
};

TEST_F(OutsideInputTest, JsonNestedAHundredThousandDeepIsRefusedWhereverItComesFrom) {
  server.Answer("/api/gameVersionCheck", 200, DeepDocument(R"("status":1)"));
  server.Answer("/game/login.php", 200, kSignInFields + DeepDocument(R"("ClassKit":1)"));
  const std::string config = Write("config.json", DeepDocument(R"("apiKey":"k")"));
  Write("resources/LoginSettings.json", DeepDocument(R"("productName":"x")"));
  const std::string scenario = Write("scenario.json", DeepDocument(R"("steps":[])"));

  struct Case {
    const char* from;
    std::string args;
    int status;        // what the command ends with when it refuses the document
    const char* says;  // in the log or the error
  };
  const Case cases[] = {
      {"a REST answer", "api gameVersionCheck", 1, "nests deeper than 64"},
      // The account signs in with empty free-form data, as with any that does not read.
      {"field 15 of a sign-in reply", "account signin ann pw-1234", 0,
       "free-form data does not read"},
      {"the deployment settings", "api gameVersionCheck --config " + config, 2,
       "nests deeper than 64"},
      {"a settings asset", "account init --resources " + files.path() + "/resources", 2,
       "nests deeper than 64"},
      {"a scenario file", "run " + scenario, 2, "nests deeper than 64"},
  };
  for (const Case& c : cases) {
    ProgramRun run = Fpsclient(c.args);
    EXPECT_EQ(run.status, c.status) << c.from << " (139: a segmentation fault)\n" << Shown(run);
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.from << "\n" << Shown(run);
  }
}

TEST_F(OutsideInputTest, LocalFilesAreReadOnlyWhenRegularAndWithinTheLimitOfTheirKind) {
  // Padded with spaces, each would read as JSON: only its size refuses it.
  const std::string bigConfig =
      Write("big.json", "{}" + std::string(engine::kDeploymentFileLimit, ' '));
  Write("big/LoginSettings.json",
        R"({"productName":"x"})" + std::string(engine::kResourceFileLimit, ' '));
  const std::string bigScenario =
      Write("scenario.json", R"({"steps":[]})" + std::string(engine::kScenarioFileLimit, ' '));
  Fifo("fifo/LoginSettings.json");
  struct Case {
    const char* what;
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"deployment settings in a FIFO", "api gameVersionCheck --config " + Fifo("fifo.json"),
       "fifo.json: not a regular file"},
      {"deployment settings past their limit", "api gameVersionCheck --config " + bigConfig,
       "big.json: larger than 1048576 bytes"},
      {"a settings asset in a FIFO", "account init --resources " + files.path() + "/fifo",
       "LoginSettings.json: not a regular file"},
      {"a settings asset past its limit", "account init --resources " + files.path() + "/big",
       "LoginSettings.json: larger than 8388608 bytes"},
      {"a scenario in a FIFO", "run " + Fifo("scenario.fifo"), "scenario.fifo: not a regular file"},
      {"a scenario past its limit", "run " + bigScenario,
       "scenario.json: larger than 8388608 bytes"},
  };
  for (const Case& c : cases) {
    // Read the old way, a FIFO blocks the program for good; the bound lets the test end even
    // then (it measures nothing).
    ProgramRun run = Fpsclient(c.args, "timeout -s KILL 30");
    EXPECT_EQ(run.status, 2) << c.what << " (137: still waiting when the bound ran out)\n"
                             << Shown(run);
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.what << "\n" << Shown(run);
  }
}

}  // namespace

}  // namespace fpsclient
