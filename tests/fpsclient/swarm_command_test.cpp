// fpsclient swarm: its usage errors, a small swarm on a local backend of its own whose counts are
// its players' times one player's, and a swarm played in three shards by three programs against
// one backend, whose merged report counts what one unsharded program counts.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/local_backend.h"
#include "fpsclient/program.h"

namespace fpsclient {

namespace {

using testing_support::ProgramRun;
using testing_support::RunFpsclient;
using Json = nlohmann::json;

// Runs the swarm command as a program of its own and judges its exit status, both output streams
// and the report inside its JSON envelope. The scenario derives an account from the player's
// number, so players do not share one. One group of tests lets the program seed its own backend;
// the other uses a backend in the test process, where matching accounts must be added before a
// program starts. Expected request counts are not written down but measured from another run and
// compared by name.
constexpr const char* kSwarmApiKey = "swarm-key-1";

// Each player signs in on the main menu with its own account and sees its own balance.
constexpr const char* kSignIn = R"({
  "given": {"accounts": [{"phone": "8{player:9}", "password": "pw-{player}", "balance": 50}]},
  "steps": [
    {"load": "MainMenu"}, {"idle": true},
    {"type": {"usernamePotrait": "8{player:9}", "passwordPotrait": "pw-{player}"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true},
    {"expect": {"userProfileCanvas.active": true, "profile_balanceText": "Balance\nRs. 50"}}
  ]})";

// The account kSignIn's player signs in with.
backend::RestAccount AccountOf(int player) {
  // Must match what the scenario makes of the same number: player 6 becomes "000000006" and the
  // phone 8000000006. The number has to be non-negative and at most nine digits long, since 9 -
  // index.size() is unsigned and would wrap.
  std::string index = std::to_string(player);
  index.insert(0, 9 - index.size(), '0');
  return {.phone = "8" + index,
          .fullName = "Swarm Player",
          .email = "swarm-" + std::to_string(player) + "@example.com",
          .password = "pw-" + std::to_string(player),
          .rupees = 50};
}

// The request counts of a report (the envelope's result, or a report as it stands).
std::map<std::string, std::uint64_t> Counts(const Json& report) {
  // The report must hold "requests", as operator[] on a const object has no fallback for a missing
  // key. Only the counts are kept; the other figures may differ between runs.
  std::map<std::string, std::uint64_t> counts;
  for (auto& [name, stats] : report["requests"].items())
    counts[name] = stats["count"];
  return counts;
}

// Parsing without exceptions turns bad output into a discarded value, so the failure can show both
// streams. EXPECT is used because ASSERT cannot stand in a function that returns a value.
Json Envelope(const ProgramRun& run) {
  Json doc = Json::parse(run.out, nullptr, false);
  EXPECT_TRUE(doc.is_object()) << "not one JSON document:\n" << run.out << run.err;
  return doc;
}

class SwarmCommandTest : public ::testing::Test {
 protected:
  SwarmCommandTest() { std::ofstream(scenario_) << kSignIn; }

  // Declared before scenario_, whose initializer uses its path. Both are ready when the
  // constructor's body writes the file.
  engine::TempFolder folder_{"swarm-command-"};
  std::string scenario_ = folder_.path() + "/signin.json";
};

TEST_F(SwarmCommandTest, AUsageErrorNamesTheArgumentAndWhy) {
  const std::string s = scenario_;
  struct Case {
    std::string environment, args;
    std::string line;  // the first line of standard error
  };
  // Shards count from 0, so 3/3 is out of range, and 2 players cannot fill 3 shards because each
  // needs at least one. The merge rows with an option pass the scenario, which is no report; the
  // option is expected to be refused before that matters.
  const Case cases[] = {
      {"", "swarm", "fpsclient swarm: no scenario file given"},
      {"", "swarm " + s, "fpsclient swarm: --players N is needed: how many play"},
      {"", "swarm " + s + " " + s + " --players 2",
       "fpsclient swarm: one scenario file, not \"" + s + "\" too"},
      {"", "swarm " + s + " --players 0",
       "fpsclient swarm: --players: \"0\" is not a number of players (1 to 1000000)"},
      {"", "swarm " + s + " --players -3",
       "fpsclient swarm: --players: \"-3\" is not a number of players (1 to 1000000)"},
      {"", "swarm " + s + " --players 2 --ramp soon",
       "fpsclient swarm: --ramp: \"soon\" is not a number of seconds (0 to a week)"},
      {"", "swarm " + s + " --players 2 --threads 0",
       "fpsclient swarm: --threads: \"0\" is not a number of threads (1 to 1024)"},
      {"", "swarm " + s + " --players 2 --duration 0",
       "fpsclient swarm: --duration: \"0\" is not a number of seconds (above 0, at most a week)"},
      {"", "swarm " + s + " --players 2 --shard 2",
       "fpsclient swarm: --shard: \"2\" is not INDEX/COUNT (as 0/4: the first of 4, from 0)"},
      {"", "swarm " + s + " --players 2 --shard 3/3",
       "fpsclient swarm: --shard: 3/3 is out of range: the shards of 3 are 0 to 2"},
      {"", "swarm " + s + " --players 2 --shard 0/3",
       "fpsclient swarm: --players: 2 players cannot fill 3 shards"},
      {"JOB_COMPLETION_INDEX=3 FPSCLIENT_SWARMSHARDS=3", "swarm " + s + " --players 9",
       "fpsclient swarm: JOB_COMPLETION_INDEX: 3 is out of range for 3 shards (the deployment "
       "setting swarmShards, or FPSCLIENT_SWARMSHARDS)"},
      {"JOB_COMPLETION_INDEX=one FPSCLIENT_SWARMSHARDS=3", "swarm " + s + " --players 9",
       "fpsclient swarm: JOB_COMPLETION_INDEX: \"one\" is not a shard's index"},
      {"FPSCLIENT_SWARMSHARDS=3", "swarm " + s + " --players 9",
       "fpsclient swarm: swarmShards: the swarm is played in 3 shards, but neither --shard nor "
       "JOB_COMPLETION_INDEX says which this is"},
      {"FPSCLIENT_SWARMSHARDS=0", "swarm " + s + " --players 9",
       "fpsclient swarm: swarmShards must be a whole number from 1 to 100000, not 0"},
      {"", "swarm " + s + " --players 2 --html " + folder_.path() + "/none/page.html",
       "fpsclient swarm: --html: the folder " + folder_.path() + "/none is not there"},
      {"", "swarm " + folder_.path() + "/none.json --players 2",
       "fpsclient swarm: " + folder_.path() + "/none.json: no such file"},
      {"", "swarm merge", "fpsclient swarm: merge needs the shards' report files"},
      {"", "swarm merge " + s + " --players 2",
       "fpsclient swarm: --players: fpsclient swarm merge does not use it"},
      {"", "swarm merge " + s + " --local-backend",
       "fpsclient swarm: --local-backend: fpsclient swarm merge does not use it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment + " " + c.args);
    const ProgramRun run = RunFpsclient(c.environment, c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    // The message has to open standard error, with nothing logged ahead of it; the usage follows
    // after a blank line.
    EXPECT_TRUE(run.err.starts_with(c.line)) << run.err;
    EXPECT_NE(run.err.find("\n\nusage: fpsclient swarm"), std::string::npos) << run.err;
  }
}

TEST_F(SwarmCommandTest, ASwarmOnItsOwnBackendCountsEachRequestOncePerPlayer) {
  // One player's run is the measure for the larger one, so the test need not know which requests a
  // sign-in makes.
  const ProgramRun one =
      RunFpsclient("", "swarm " + scenario_ + " --players 1 --local-backend --json");
  ASSERT_EQ(one.status, 0) << one.out << one.err;
  const Json single = Envelope(one)["result"];
  const std::string page = folder_.path() + "/page.html";
  // Three players on two threads: the counts must not depend on a thread for each player.
  const ProgramRun three = RunFpsclient(
      "", "swarm " + scenario_ + " --players 3 --threads 2 --local-backend --json --html " + page);
  ASSERT_EQ(three.status, 0) << three.out << three.err;
  const Json swarm = Envelope(three)["result"];

  EXPECT_EQ(swarm["players"], 3);
  // A swarm that is not split reports itself as the first shard of one.
  EXPECT_EQ(swarm["shards"], Json::array({"0/1"}));
  EXPECT_EQ(swarm["plays"], Json({{"started", 3}, {"done", 3}, {"failed", 0}, {"stopped", 0}}));
  const auto perPlayer = Counts(single);
  // Three times an empty map is still empty, and the comparison below would then pass without
  // proving anything.
  ASSERT_FALSE(perPlayer.empty()) << single.dump(1);
  EXPECT_TRUE(perPlayer.contains("POST /api/login")) << single.dump(1);
  auto times3 = perPlayer;
  for (auto& [name, n] : times3)
    n *= 3;
  // Comparing whole maps also catches a request name that appears in only one of the two runs.
  EXPECT_EQ(Counts(swarm), times3);
  // The progress went to standard error as it went, the page to its file.
  EXPECT_NE(three.err.find("swarm: "), std::string::npos) << three.err;
  EXPECT_NE(three.err.find("3 started, 3 done, 0 failed"), std::string::npos) << three.err;
  std::stringstream html;
  // A page that was not written leaves this text empty, and the search below fails.
  html << std::ifstream(page).rdbuf();
  EXPECT_NE(html.str().find("<svg class=\"latency\""), std::string::npos);

  // Without --json: the text report on standard output.
  const ProgramRun text = RunFpsclient("", "swarm " + scenario_ + " --players 2 --local-backend");
  EXPECT_EQ(text.status, 0) << text.out << text.err;
  EXPECT_NE(text.out.find("POST /api/login"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("swarm: "), std::string::npos) << "progress is on standard error";
}

// One backend for the whole swarm, seeded by the test, as staging servers would be.
class SwarmShardsTest : public SwarmCommandTest {
 protected:
  void SetUp() override {
    backend::Options options;
    options.apiKey = kSwarmApiKey;
    options.loginSecretKey = "swarm-secret-1";
    options.log = [](const std::string&) {};
    server_ = std::make_unique<backend::LocalBackend>(std::move(options));
    const auto started = server_->Start();
    ASSERT_TRUE(started) << started.error().message;
    // These runs do not ask for a local backend, so the accounts of players 0 to 5 are made here,
    // before a program signs in.
    for (int player = 0; player < kPlayers; ++player) {
      const auto added = server_->AddAccount(AccountOf(player));
      ASSERT_TRUE(added) << added.error().message;
    }
  }

  // Ends without a space, so a caller adding another setting has to start it with one.
  std::string Servers() const {
    return "FPSCLIENT_APIBASEURL=" + server_->ApiBaseURL() + " FPSCLIENT_APIKEY=" + kSwarmApiKey;
  }

  // Must stay a multiple of 3 for the shards to be equal: 6 players give the 2 plays per shard
  // expected below. The failing swarm's 7 is this number plus one.
  static constexpr int kPlayers = 6;
  std::unique_ptr<backend::LocalBackend> server_;
};

TEST_F(SwarmShardsTest, ThreeShardsPlayedByThreeProgramsMergeIntoTheCountsOfOne) {
  const std::string players = " --players " + std::to_string(kPlayers) + " --json";
  // Two shards told by --shard, one by its job runner's index; all three at once.
  const std::string shardRuns[] = {
      Servers() + "|swarm " + scenario_ + players + " --shard 0/3",
      Servers() + " FPSCLIENT_SWARMSHARDS=3|swarm " + scenario_ + players + " --shard 1/3",
      Servers() + " JOB_COMPLETION_INDEX=2 FPSCLIENT_SWARMSHARDS=3|swarm " + scenario_ + players,
  };
  ProgramRun shards[3];
  {
    // Threads are joined inside this block, so the results are complete, and no thread still
    // refers to them, when they are read.
    std::vector<std::thread> programs;
    for (int i = 0; i < 3; ++i) {
      // i is copied because the loop changes it while the thread runs. Each thread writes its own
      // element of shards, so no lock is needed.
      programs.emplace_back([&, i] {
        const std::string& words = shardRuns[i];
        // Splits at the first bar: environment before it, arguments after it. The environment must
        // therefore not contain one.
        const std::size_t bar = words.find('|');
        shards[i] = RunFpsclient(words.substr(0, bar), words.substr(bar + 1));
      });
    }
    for (std::thread& program : programs)
      program.join();
  }
  std::string files;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(shardRuns[i]);
    ASSERT_EQ(shards[i].status, 0) << shards[i].out << shards[i].err;
    const Json report = Envelope(shards[i])["result"];
    EXPECT_EQ(report["shards"], Json::array({std::to_string(i) + "/3"}));
    // Players are dealt out by number modulo 3, so shard 1 plays 1 and 4.
    EXPECT_EQ(report["plays"]["done"], 2) << "players " << i << " and " << i + 3;
    const std::string file = folder_.path() + "/shard-" + std::to_string(i) + ".json";
    std::ofstream(file) << shards[i].out;  // the envelope, as a job's shell keeps it
    files += " " + file;
  }

  const ProgramRun merged = RunFpsclient("", "swarm merge" + files + " --json");
  ASSERT_EQ(merged.status, 0) << merged.out << merged.err;
  const Json whole = Envelope(merged)["result"];
  // Plays the same six accounts again on the same backend, after the shards are done. The
  // comparison relies on a repeated sign-in making the same requests as the first.
  const ProgramRun unsharded = RunFpsclient(Servers(), "swarm " + scenario_ + players);
  ASSERT_EQ(unsharded.status, 0) << unsharded.out << unsharded.err;
  const Json one = Envelope(unsharded)["result"];
  EXPECT_EQ(whole["shards"], Json::array({"0/3", "1/3", "2/3"}));
  EXPECT_EQ(whole["plays"], one["plays"]);
  ASSERT_FALSE(Counts(one).empty()) << one.dump(1);
  EXPECT_EQ(Counts(whole), Counts(one));
  // Adds up the merged per-second figures and, below, the counts by name. The sums agree only if
  // merging neither drops nor doubles an exchange in one of them.
  std::uint64_t perSecond = 0;
  for (const Json& n : whole["requestsPerSecond"])
    perSecond += n.get<std::uint64_t>();
  std::uint64_t counted = 0;
  for (auto& [name, n] : Counts(whole))
    counted += n;
  EXPECT_EQ(perSecond, counted) << "every exchange is in the rate once";

  // As text too; a shard given twice is refused, naming it.
  const ProgramRun text = RunFpsclient("", "swarm merge" + files);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("POST /api/login"), std::string::npos) << text.out;
  const std::string first = folder_.path() + "/shard-0.json";
  // Told apart by the shard named in the report: taking it twice would count its players twice.
  const ProgramRun twice = RunFpsclient("", "swarm merge " + first + " " + first);
  EXPECT_EQ(twice.status, 2) << twice.out;
  EXPECT_TRUE(
      twice.err.starts_with("fpsclient swarm: " + first + ": shard 0/3 is in the report already"))
      << twice.err;
  // Two of three shards merge, and say what is missing.
  const ProgramRun part =
      RunFpsclient("", "swarm merge " + first + " " + folder_.path() + "/shard-2.json --json");
  // An absent shard is a notice and not an error, so a partial merge still exits with 0.
  EXPECT_EQ(part.status, 0) << part.out;
  EXPECT_NE(part.out.find("the reports hold 2 of the swarm's 3 shards"), std::string::npos)
      << part.out;
}

TEST_F(SwarmShardsTest, APlayerThatFailsFailsTheSwarmWhichPlaysOn) {
  // Player 6 has no account on the servers; the six before it sign in all the same.
  const ProgramRun run = RunFpsclient(Servers(), "swarm " + scenario_ + " --players 7 --json");
  // A failed play gives 1, where a usage error gives 2. The document carries the error and the
  // full result together.
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  const Json doc = Envelope(run);
  EXPECT_EQ(doc["error"]["kind"], "failed");
  // The plays add up: 6 done, 1 failed and 0 stopped make the 7 started.
  EXPECT_EQ(doc["result"]["plays"],
            Json({{"started", 7}, {"done", 6}, {"failed", 1}, {"stopped", 0}}));
  ASSERT_EQ(doc["result"]["failures"].size(), 1u) << doc["result"];
  EXPECT_EQ(doc["result"]["failures"][0]["player"], 6);
  const std::string told = doc["error"]["message"];
  // The match stops before the step number, so the scenario's steps can change without touching
  // this line.
  EXPECT_TRUE(told.starts_with("1 of 7 plays failed; the first, player 6 at step ")) << told;
}

}  // namespace

}  // namespace fpsclient
