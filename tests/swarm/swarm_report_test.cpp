// The swarm's report: written as one document and read back whole, refused where a total does not
// hold, and shards' reports merged into exactly the report of all their players.

#include "fpsclient/swarm/swarm_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/temp_folder.h"
#include "swarm/report_fixture.h"

namespace fpsclient::swarm {

namespace {

using Json = nlohmann::ordered_json;
using testing_support::kCatalogue;
using testing_support::kProfile;
using testing_support::kSignIn;
using testing_support::MadeUpReport;

// Takes swarm reports through their whole life as data: written to JSON by ToJson, read back and
// checked by ReportFromJson, joined shard by shard with Merge, and joined from files with
// MergeReportFiles. The reports come from MadeUpReport, which gives either a whole swarm or one
// shard of it, so a merge can be compared with the report it should equal. The refusal tests start
// from input that is accepted, spoil one thing, and check the error's text as well as the failure
// itself.
TEST(SwarmReportTest, TheDocumentReadsBackAsTheSameReport) {
  const SwarmReport report = MadeUpReport(200);
  ASSERT_FALSE(report.failures.empty());
  ASSERT_EQ(report.requests.size(), 3u);

  // Through its text, as a shard's file is.
  auto back = ReportFromJson(Json::parse(ToJson(report).dump()));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, report);

  // A report with no players, shards or requests is still a valid document; it is Merge that
  // insists on a named shard.
  auto empty = ReportFromJson(ToJson(SwarmReport{}));
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(*empty, SwarmReport{});

  // The envelope of `fpsclient swarm --json` holds the report as its result.
  Json envelope = {
      {"ok", true}, {"exitCode", 0}, {"log", Json::array()}, {"result", ToJson(report)}};
  // The reader takes the bare report and the envelope alike, so saved command output can be used
  // without unwrapping it.
  auto enveloped = ReportFromJson(envelope);
  ASSERT_TRUE(enveloped) << enveloped.error().message;
  EXPECT_EQ(*enveloped, report);
}

TEST(SwarmReportTest, TheDocumentShowsEachHistogramsPercentilesInMilliseconds) {
  SwarmReport report;
  report.scenario = "s.json";
  report.players = 1;
  report.shards = {"0/1"};
  // Four values in microseconds with known results: they add up to 10000, the largest is 4000, and
  // the median is the second, 2000, or 2.0 ms.
  for (std::uint64_t micros : {1000, 2000, 3000, 4000})
    report.requests[kSignIn].latency.Record(micros);
  // All four exchanges fall in the first second, which keeps this total equal to the histogram's
  // count.
  report.requestsPerSecond = {4};
  const Json doc = ToJson(report);
  EXPECT_EQ(doc["format"], 1);
  const Json& latency = doc["requests"][kSignIn]["latency"];
  EXPECT_EQ(latency["count"], 4);
  EXPECT_EQ(latency["sumMicros"], 10000);
  EXPECT_EQ(latency["maxMicros"], 4000);
  EXPECT_EQ(latency["maxMs"], 4.0);
  // Each percentile is its bucket's last value: at most 1/32 above the true one.
  EXPECT_GE(latency["p50Ms"].get<double>(), 2.0);
  // The upper bound is 2.0 * 33 / 32 = 2.0625 ms.
  EXPECT_LE(latency["p50Ms"].get<double>(), 2.0 * 33 / 32);
  // The 99th percentile of four values is the last one, and it must come out as the recorded max
  // exactly, with no bucket's width added.
  EXPECT_EQ(latency["p99Ms"], 4.0);
  // The counts from the first used bucket on, not the hundreds of empty ones below it.
  EXPECT_EQ(latency["bucketsFrom"], Histogram::BucketOf(1000));
  // Both end buckets are included, hence the + 1; the empty buckets above the last used one are
  // left out as well.
  EXPECT_EQ(latency["buckets"].size(), Histogram::BucketOf(4000) - Histogram::BucketOf(1000) + 1);
}

TEST(SwarmReportTest, ADocumentWhoseTotalsDoNotHoldIsRefusedNamingWhere) {
  // One way to spoil a good document: what is wrong, the edit that does it, and a part of the
  // message expected, which names the place in the document.
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* error;
  };
  const std::string profile = kProfile, signIn = kSignIn;
  const Case cases[] = {
      {"a bucket more than the count",
       [&](Json& d) { d["requests"][profile]["latency"]["buckets"][0] = 1000; },
       "requests.\"GET /api/profile\".latency: the buckets add up to"},
      {"a step's bucket less than its count", [&](Json& d) { d["steps"][1]["time"]["count"] = 1; },
       "steps[1].time: the buckets add up to"},
      {"a max below the last bucket",
       [&](Json& d) { d["requests"][signIn]["latency"]["maxMicros"] = 1; },
       "latency: its max 1 is not in its last bucket"},
      {"a sum too small for the values",
       [&](Json& d) { d["requests"][signIn]["latency"]["sumMicros"] = 5; }, "latency: its sum 5"},
      {"buckets past the last there is",
       [&](Json& d) { d["requests"][signIn]["latency"]["bucketsFrom"] = 5000; },
       "latency.buckets: has more buckets than there are"},
      {"a count that is not the latency's",
       [&](Json& d) {
         // Only the request's own count goes up by one; its histogram is untouched, so the two
         // disagree.
         d["requests"][profile]["count"] = d["requests"][profile]["count"].get<int>() + 1;
       },
       "requests.\"GET /api/profile\": its count"},
      {"more errors than exchanges",
       [&](Json& d) { d["requests"][profile]["errors"]["http 503"] = 100000; },
       "requests.\"GET /api/profile\".errors: more errors than exchanges"},
      {"seconds that do not add up to the requests",
       [&](Json& d) { d["requestsPerSecond"][0] = d["requestsPerSecond"][0].get<int>() + 1; },
       "requestsPerSecond: adds up to"},
      {"more failures than failed plays", [&](Json& d) { d["plays"]["failed"] = 0; },
       "failures: holds"},
      {"a failure of no player of the swarm", [&](Json& d) { d["failures"][0]["player"] = 200; },
       "failures[0]: player 200 is not one of the 200"},
      {"a failure past the last step", [&](Json& d) { d["failures"][0]["step"] = 4; },
       "failures[0]: step 4 is past the last step"},
      {"a negative count", [&](Json& d) { d["plays"]["started"] = -1; },
       "plays.started: expects a whole number"},
      {"a shard past the count", [&](Json& d) { d["shards"][0] = "3/3"; },
       "shards[0]: expects \"I/N\" with I below N"},
      {"a shard twice",
       [&](Json& d) {
         // Two plain strings in braces make a JSON array, not a key with its value. The first
         // entry is valid, so the error has to name the second, shards[1].
         d["shards"] = {"1/3", "1/3"};
       },
       "shards[1]: is there twice"},
      {"no player count", [&](Json& d) { d.erase("players"); }, "\"players\" is missing"},
      {"a later format", [&](Json& d) { d["format"] = 2; },
       "format: 2 is not one this client reads"},
      {"no format", [&](Json& d) { d.erase("format"); }, "it has no \"format\""},
      {"other buckets", [&](Json& d) { d["subBuckets"] = 16; }, "subBuckets: 16"},
      {"not an object", [&](Json& d) { d = Json::array(); }, "the report: expects an object"},
  };
  const Json good = ToJson(MadeUpReport(200));
  // The unchanged document must read, or the refusals below could have a cause other than each
  // case's edit.
  ASSERT_TRUE(ReportFromJson(good));
  for (const Case& c : cases) {
    // Each case edits a fresh copy, so one case's damage never reaches the next.
    Json doc = good;
    c.change(doc);
    auto read = ReportFromJson(doc);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error().code, engine::ErrorCode::Malformed) << c.what;
    EXPECT_NE(read.error().message.find(c.error), std::string::npos)
        << c.what << ": " << read.error().message;
  }
}

// The report of the whole swarm as three shards' merge gives it: the same values recorded, but
// naming the three shards.
SwarmReport WholeOfThreeShards(std::uint64_t players) {
  SwarmReport whole = MadeUpReport(players);
  // The shards are listed by index, so a merge in the order 2, 1, 0 must still end with them
  // sorted.
  whole.shards = {"0/3", "1/3", "2/3"};
  return whole;
}

TEST(SwarmReportTest, ThreeShardsMergeInAnyOrderIntoTheReportOfAllTheirPlayers) {
  // 1000 players: more failures than are kept, so the merge must keep the first by player.
  const std::uint64_t players = 1000;
  // The arguments are the size of the whole swarm, the shard's index and the number of shards; all
  // three shards give the full 1000 as their player count.
  const std::array<SwarmReport, 3> shards = {
      MadeUpReport(players, 0, 3), MadeUpReport(players, 1, 3), MadeUpReport(players, 2, 3)};
  const SwarmReport whole = WholeOfThreeShards(players);
  // Without more failures than the limit, the merge would have nothing to cut and the comparison
  // below would prove less.
  ASSERT_GT(whole.failed, SwarmReport::kFailuresKept);

  // next_permutation visits every order only when it starts from the sorted one; from 0, 1, 2 it
  // gives all six and then returns false.
  std::array<int, 3> order = {0, 1, 2};
  do {
    const std::string named =
        std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
    // The merge starts from an empty report, which takes its scenario, player count and steps from
    // the first shard merged into it.
    SwarmReport merged;
    for (int i : order) {
      auto merge = Merge(merged, shards[i]);
      ASSERT_TRUE(merge) << named << ": " << merge.error().message;
    }
    // Comparing the text shows a readable difference on failure, and it also catches entries in
    // another order; the == below compares the reports themselves.
    EXPECT_EQ(ToJson(merged).dump(1), ToJson(whole).dump(1)) << "order " << named;
    EXPECT_TRUE(merged == whole) << "order " << named;
    const Histogram& profile = merged.requests.at(kProfile).latency;
    // Percentiles can't be combined from the shards' own percentiles; they agree here because the
    // merged buckets hold the same counts as the whole's.
    EXPECT_EQ(profile.Percentile(0.99), whole.requests.at(kProfile).latency.Percentile(0.99));
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(SwarmReportTest, AMergeOfAnotherSwarmOrOfAShardAgainIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(SwarmReport&)> change;
    const char* error;
  };
  // Each change turns shard 1/3 of 300 players, which would fit beside 0/3, into one that does
  // not. A single player more, 301, is already another swarm.
  const Case cases[] = {
      {"another scenario", [](SwarmReport& r) { r.scenario = "other.json"; },
       "a report of \"other.json\", not of \"swarm_signin.json\""},
      {"another player count", [](SwarmReport& r) { r.players = 301; }, "a swarm of 301 players"},
      {"the same shard again", [](SwarmReport& r) { r = MadeUpReport(300, 0, 3); },
       "shard 0/3 is in the report already"},
      {"a shard of another count", [](SwarmReport& r) { r.shards = {"1/2"}; },
       "shard 1/2 is not one of 3"},
      {"other steps", [](SwarmReport& r) { r.steps[2].step = "seconds 3"; },
       "its steps are not the other reports' steps"},
      {"fewer steps", [](SwarmReport& r) { r.steps.pop_back(); },
       "its steps are not the other reports' steps"},
      {"no shard named", [](SwarmReport& r) { r.shards.clear(); }, "names no shard"},
  };
  SwarmReport into;
  ASSERT_TRUE(Merge(into, MadeUpReport(300, 0, 3)));
  // Kept to show that a refused merge leaves nothing half added. The cases share one target, so a
  // leftover from one would also spoil those after it.
  const SwarmReport before = into;
  for (const Case& c : cases) {
    // Built anew for each case, since a change may replace the whole report or drop parts of it.
    SwarmReport shard = MadeUpReport(300, 1, 3);
    c.change(shard);
    auto merge = Merge(into, shard);
    ASSERT_FALSE(merge) << c.what;
    EXPECT_NE(merge.error().message.find(c.error), std::string::npos)
        << c.what << ": " << merge.error().message;
    EXPECT_TRUE(into == before) << c.what;
  }
}

// Gives each test a folder of its own for report files: googletest makes a new fixture object for
// every test, so equal file names in two tests do not meet.
class ReportFilesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder.path() + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps the text byte for byte.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  engine::TempFolder folder;
};

TEST_F(ReportFilesTest, ShardFilesMergeIntoTheReportOfAllTheirPlayers) {
  // A run that ended with exit code 1 still carries a report, and its shard must count in the
  // merge like the others.
  const Json envelope = {{"ok", false},
                         {"exitCode", 1},
                         {"log", Json::array()},
                         {"result", ToJson(MadeUpReport(500, 2, 3))}};
  // The files differ on purpose: they are given out of shard order, and one is compact, one
  // indented and one wrapped in the envelope.
  const std::vector<std::string> paths = {Write("1.json", ToJson(MadeUpReport(500, 1, 3)).dump()),
                                          Write("0.json", ToJson(MadeUpReport(500, 0, 3)).dump(2)),
                                          Write("2.json", envelope.dump())};
  auto merged = MergeReportFiles(paths);
  ASSERT_TRUE(merged) << merged.error().message;
  EXPECT_EQ(ToJson(*merged).dump(1), ToJson(WholeOfThreeShards(500)).dump(1));
}

TEST_F(ReportFilesTest, AFileThatIsNoReportOfTheSwarmIsRefusedNamingIt) {
  // Shard 0/2 is valid and goes first in each merge below, so the refusal has to come from the
  // second file.
  const std::string good = Write("0.json", ToJson(MadeUpReport(60, 0, 2)).dump());
  struct Case {
    std::string path;
    engine::ErrorCode code;
    const char* error;
  };
  // A hundred arrays inside one another are well-formed JSON, so this is refused for its depth,
  // with TooLarge instead of Malformed.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  // The files are written while this list is built, before the first merge. "again.json" holds the
  // same shard under another name, so a repeat is recognised by the shard the report names, not by
  // its path.
  const Case cases[] = {
      {folder.path() + "/none.json", engine::ErrorCode::Missing, ""},
      {Write("text.json", "shard 1 of 2"), engine::ErrorCode::Malformed, "not valid JSON"},
      {Write("deep.json", deep), engine::ErrorCode::TooLarge, ""},
      {Write("again.json", ToJson(MadeUpReport(60, 0, 2)).dump()), engine::ErrorCode::Malformed,
       "shard 0/2 is in the report already"},
      {Write("other.json", ToJson(MadeUpReport(61, 1, 2)).dump()), engine::ErrorCode::Malformed,
       "a swarm of 61 players"},
  };
  for (const Case& c : cases) {
    auto merged = MergeReportFiles({good, c.path});
    ASSERT_FALSE(merged) << c.path;
    EXPECT_EQ(merged.error().code, c.code) << c.path << ": " << merged.error().message;
    // With several files given, the message must say which one was refused.
    EXPECT_NE(merged.error().message.find(c.path), std::string::npos) << merged.error().message;
    EXPECT_NE(merged.error().message.find(c.error), std::string::npos) << merged.error().message;
  }
  // A merge of no files is an error, not an empty report.
  EXPECT_FALSE(MergeReportFiles({}));
}

}  // namespace

}  // namespace fpsclient::swarm
