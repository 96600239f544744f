// What the game says as it starts, before a command has set up its output (a damaged settings file
// kept aside), reaches that command's output: its text, its --json document, the view's page.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;

constexpr const char* kDamaged = "{\"FirstTime\": 1, ";  // cut off mid-way
constexpr const char* kKeptAside = "kept them as";
// Servers that answer nothing, so the commands that ask one end at once.
constexpr const char* kNowhere =
    "FPSCLIENT_APIBASEURL=http://127.0.0.1:9/api/ "
    "FPSCLIENT_LOGINSERVER_HOSTPATH=http://127.0.0.1:9/game";

// The command names the program's usage lists.
std::set<std::string> CommandNames() {
  const std::string usage = testing_support::RunFpsclient("", "").err;
  std::set<std::string> names;
  std::istringstream lines(usage.substr(usage.find("commands:")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty()) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.insert(name);
  }
  return names;
}

// The log lines of `fpsclient view` on the data folder, as its page gets them.
Json ViewPageLog(const std::string& data) {
  testing_support::RunningProgram program({"view", "--port", "0", "--data", data},
                                          {"FPSCLIENT_APIBASEURL=http://127.0.0.1:9/api/"});
  const int port = program.PrintedPort();
  Json log;
  if (port != 0) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(15);
    // The page's state goes only to the page, whose requests carry the token it was served with.
    std::smatch token;
    const auto page = client.Get("/");
    const std::string html = page ? page->body : "";
    if (std::regex_search(html, token,
                          std::regex(R"re(name="fpsclient-token" content="(\w+)")re"))) {
      client.set_default_headers({{"X-Fpsclient-Token", token[1]}});
    }
    // The page's state is published a few times a second.
    for (int i = 0; i < 50 && log.empty(); ++i) {
      if (auto answer = client.Get("/state"); answer && answer->status == 200) {
        const Json state = Json::parse(answer->body, nullptr, false);
        if (state.contains("state")) log = state["state"].value("log", Json::array());
      }
      if (log.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  program.Signal(SIGTERM);
  program.Wait();
  return log;
}

bool HasWarning(const Json& log, const std::string& text) {
  for (const Json& line : log) {
    if (line.value("level", "") == "warning" &&
        line.value("text", "").find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(StartUpLog, EveryCommandThatReadsTheStoredSettingsSaysADamagedFileWasKeptAside) {
  testing_support::TempFolder folder;
  const std::string scenario = folder.path() + "/empty.json";
  std::ofstream(scenario) << R"({"steps": []})";
  const std::string input = folder.path() + "/input.json";
  std::ofstream(input) << "[1]";

  enum class Shown { TextAndJson, Page, NotRead };
  struct Row {
    std::string command;
    std::string arguments;
    Shown shown;
    int status = 0;  // the exit code of a command that does not read the settings
  };
  const std::vector<Row> rows = {
      {"run", "run " + scenario, Shown::TextAndJson},
      {"account", "account init", Shown::TextAndJson},
      {"api", "api gameVersionCheck", Shown::TextAndJson},
      {"view", "", Shown::Page},
      // The demo plays on a data folder of its own and json runs no game, so both refuse --data;
      // the backend keeps only its database in the folder, a swarm its players' folders: none of
      // them reads the settings file.
      {"demo", "demo", Shown::NotRead, 2},
      {"json", "json < " + input, Shown::NotRead, 2},
      {"backend", "backend player ann pw-ann-1 --create", Shown::NotRead},
      {"swarm", "swarm " + scenario + " --players 1", Shown::NotRead},
  };
  std::set<std::string> covered;
  for (const Row& row : rows)
    covered.insert(row.command);
  EXPECT_EQ(covered, CommandNames()) << "a command without a row";

  int fresh = 0;
  auto damagedFolder = [&] {
    const std::string data = folder.path() + "/data-" + std::to_string(++fresh);
    std::filesystem::create_directories(data);
    std::ofstream(data + "/settings.json") << kDamaged;
    return data;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    if (row.shown == Shown::Page) {
      const Json log = ViewPageLog(damagedFolder());
      EXPECT_TRUE(HasWarning(log, kKeptAside)) << log.dump(1);
      continue;
    }
    for (const bool json : {false, true}) {
      if (json && row.shown != Shown::TextAndJson) continue;
      SCOPED_TRACE(json ? "--json" : "text");
      const std::string data = damagedFolder();
      const auto run = testing_support::RunFpsclient(
          kNowhere, row.arguments + " --data " + data + (json ? " --json" : ""));
      if (row.shown == Shown::NotRead) {
        std::stringstream kept;
        kept << std::ifstream(data + "/settings.json").rdbuf();
        EXPECT_EQ(kept.str(), kDamaged);
        EXPECT_EQ(run.out.find(kKeptAside), std::string::npos) << run.out;
        EXPECT_EQ(run.status, row.status) << run.out << run.err;
      } else if (json) {
        const Json doc = Json::parse(run.out, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << run.out << run.err;
        EXPECT_TRUE(HasWarning(doc["log"], kKeptAside)) << run.out;
      } else {
        EXPECT_NE(run.out.find("warning: Stored settings in " + data), std::string::npos)
            << run.out << run.err;
        EXPECT_NE(run.out.find(kKeptAside), std::string::npos) << run.out;
      }
    }
  }
}

}  // namespace

}  // namespace fpsclient
