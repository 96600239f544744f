// The report as a document, read back with every total checked, and shards' reports merged.

#include "fpsclient/swarm/swarm_report.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/local_file.h"

namespace fpsclient::swarm {

namespace {

using Json = nlohmann::ordered_json;
using engine::Error;
using engine::ErrorCode;

// Written in every report; a reader refuses any other, as the meaning of its buckets may differ.
constexpr int kFormat = 1;

// Joins the place and the problem as "place: problem". MergeReportFiles puts the path in front, so
// a user reads the path, then the place in the document, then what is wrong there.
Error Malformed(const std::string& where, const std::string& what) {
  return Error{ErrorCode::Malformed, where + ": " + what};
}

// ---- shards -----------------------------------------------------------------------------------

struct ShardName {
  std::uint64_t index = 0, count = 0;
  // Compares index first, then count, by the order of the fields. Shards of one count therefore
  // sort by number in a set: 2/12 comes before 10/12, which plain text order would turn round.
  auto operator<=>(const ShardName&) const = default;
};

// Digits alone are taken: a sign, a space or an empty text gives nullopt.
std::optional<std::uint64_t> WholeNumber(const std::string& text) {
  // 18 digits stay below 10^18, which fits 64 bits, so the loop needs no overflow check of its
  // own.
  if (text.empty() || text.size() > 18) return std::nullopt;
  if (text.size() > 1 && text[0] == '0') return std::nullopt;  // one way to write each shard
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // "42" goes 0, 4, then 4 * 10 + 2 = 42.
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// "I/N" with I < N; nullopt otherwise.
std::optional<ShardName> ReadShard(const std::string& text) {
  const auto slash = text.find('/');
  // The split is at the first slash. In "1/2/3" the rest is "2/3", which WholeNumber refuses for
  // its slash.
  if (slash == std::string::npos) return std::nullopt;
  auto index = WholeNumber(text.substr(0, slash));
  auto count = WholeNumber(text.substr(slash + 1));
  // Both numbers must have been read before they are compared. "3/4" is the last shard of four and
  // "4/4" is refused; a count of 0 can't pass either, as no index is below it.
  if (!index || !count || *index >= *count) return std::nullopt;
  return ShardName{*index, *count};
}

// The inverse of ReadShard: as that takes one spelling of a number, a shard read and written again
// gives the same text.
std::string ShardText(const ShardName& s) {
  return std::to_string(s.index) + "/" + std::to_string(s.count);
}

// ---- writing ----------------------------------------------------------------------------------

double Ms(std::uint64_t micros) {
  return static_cast<double>(micros) / 1000.0;
}

// Leaves out the zero buckets at the front and writes how many there were. Buckets 0, 0, 3, 1
// become "bucketsFrom" 2 and "buckets" [3, 1]; ReadHistogram puts the two zeros back, so the later
// counts keep their bucket numbers.
Json HistogramJson(const Histogram& h) {
  const auto& buckets = h.buckets();
  std::size_t first = 0;
  while (first < buckets.size() && buckets[first] == 0)
    ++first;
  // Made a list at once: a Json left unset would be written as null for an empty histogram, and
  // Typed would refuse that on reading.
  Json counts = Json::array();
  for (std::size_t i = first; i < buckets.size(); ++i)
    counts.push_back(buckets[i]);
  // count, sumMicros and maxMicros are whole numbers and are what ReadHistogram checks the buckets
  // against. The values in milliseconds are derived from the histogram for people to read.
  return Json{{"count", h.count()},
              {"sumMicros", h.sum()},
              {"maxMicros", h.max()},
              {"p50Ms", Ms(h.Percentile(0.50))},
              {"p90Ms", Ms(h.Percentile(0.90))},
              {"p99Ms", Ms(h.Percentile(0.99))},
              {"maxMs", Ms(h.max())},
              {"bucketsFrom", buckets.empty() ? 0 : first},
              {"buckets", std::move(counts)}};
}

// ---- reading: each value checked where it stands, named by its place -------------------------

// A place in the document for messages: requests."GET /x".latency.buckets
std::string Place(const std::string& where, const std::string& key) {
  // Keys at the top of the document have an empty `where`, so they are named without a leading
  // dot.
  return where.empty() ? key : where + "." + key;
}

// Hands out a pointer into the document rather than a copy, so the document must outlive its use.
// A missing key is an error here, which lets the readers below treat every field as required.
engine::Result<const Json*> Member(const Json& object, const std::string& where,
                                   const std::string& key) {
  auto found = object.find(key);
  if (found == object.end())
    return Malformed(where.empty() ? "the report" : where, "\"" + key + "\" is missing");
  return &*found;
}

engine::Result<std::uint64_t> Count(const Json& object, const std::string& where,
                                    const std::string& key) {
  auto member = Member(object, where, key);
  if (!member) return member.error();
  const Json& v = **member;
  // JSON text gives unsigned numbers for 0 and up, while a document built in code may hold signed
  // ones, so both kinds are taken. The unsigned test comes first, so a count too large for int64
  // is not read as one. -1 and 5.0 are refused.
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
    return Malformed(Place(where, key), "expects a whole number of 0 or more, not " + v.dump());
  }
  return v.get<std::uint64_t>();
}

engine::Result<double> Seconds(const Json& object, const std::string& where,
                               const std::string& key) {
  auto member = Member(object, where, key);
  if (!member) return member.error();
  const Json& v = **member;
  // Written as "not at least 0" rather than "below 0" so that a NaN, for which every such
  // comparison is false, is refused as well.
  if (!v.is_number() || !(v.get<double>() >= 0)) {
    return Malformed(Place(where, key), "expects a number of 0 or more, not " + v.dump());
  }
  return v.get<double>();
}

engine::Result<std::string> Text(const Json& object, const std::string& where,
                                 const std::string& key) {
  auto member = Member(object, where, key);
  if (!member) return member.error();
  if (!(*member)->is_string()) {
    return Malformed(Place(where, key), "expects a text, not " + (*member)->dump());
  }
  return (*member)->get<std::string>();
}

// As Member, with the kind of value checked: `array` picks between a list and an object. The
// readers can then loop over the result without testing it again.
engine::Result<const Json*> Typed(const Json& object, const std::string& where,
                                  const std::string& key, bool array) {
  auto member = Member(object, where, key);
  if (!member) return member.error();
  if (array ? !(*member)->is_array() : !(*member)->is_object()) {
    return Malformed(Place(where, key), array ? "expects a list" : "expects an object");
  }
  return *member;
}

// Rebuilds a histogram from its counts and refuses one whose count, max or sum can't belong to
// them. The percentiles in the document are not looked at, as they follow from the buckets.
engine::Result<Histogram> ReadHistogram(const Json& object, const std::string& where) {
  if (!object.is_object()) return Malformed(where, "expects an object");
  auto count = Count(object, where, "count");
  if (!count) return count.error();
  auto sum = Count(object, where, "sumMicros");
  if (!sum) return sum.error();
  auto max = Count(object, where, "maxMicros");
  if (!max) return max.error();
  auto from = Count(object, where, "bucketsFrom");
  if (!from) return from.error();
  auto list = Typed(object, where, "buckets", true);
  if (!list) return list.error();
  const std::string place = Place(where, "buckets");
  // The largest value there is falls in the last bucket there is, so its number plus one is how
  // many buckets a histogram can have.
  const std::size_t buckets = Histogram::BucketOf(std::numeric_limits<std::uint64_t>::max()) + 1;
  // Must come before the vector below is made, as `from` sets its size and a huge one would ask
  // for that much memory. Subtracting, once `from` is known to fit, avoids a sum of the two that
  // could wrap.
  if (*from > buckets || (*list)->size() > buckets - *from) {
    return Malformed(place, "has more buckets than there are");
  }
  // The zeros that HistogramJson left out, so the first count read lands in bucket `from`.
  std::vector<std::uint64_t> counts(*from, 0);
  std::uint64_t total = 0;
  for (const Json& n : **list) {
    if (!n.is_number_unsigned() && !(n.is_number_integer() && n.get<std::int64_t>() >= 0)) {
      return Malformed(place, "holds " + n.dump() + ", not a count");
    }
    const auto value = n.get<std::uint64_t>();
    // Tested before adding: a total that wrapped round could come out equal to the count written
    // in the document.
    if (value > std::numeric_limits<std::uint64_t>::max() - total) {
      return Malformed(place, "adds up past any count");
    }
    total += value;
    counts.push_back(value);
  }
  // A lost or edited bucket shows here: buckets 3 and 1 with a count of 5 add up to 4 and are
  // refused.
  if (total != *count) {
    return Malformed(where, "the buckets add up to " + std::to_string(total) + ", not its count " +
                                std::to_string(*count));
  }
  Histogram h = Histogram::FromBuckets(std::move(counts), *max, *sum);
  // An empty histogram has no largest value to place and no count to divide by, so it is settled
  // before the checks below, which need both.
  if (h.count() == 0) {
    if (*max != 0 || *sum != 0) return Malformed(where, "is empty but has a sum or a max");
    return h;
  }
  // The largest value lies in the last bucket used, and the sum between it and count times it.
  if (Histogram::BucketOf(*max) != h.buckets().size() - 1) {
    return Malformed(where, "its max " + std::to_string(*max) + " is not in its last bucket");
  }
  // The sum holds the max itself, so it can't be less, and the mean, rounded down, can't be more.
  // It divides because count times max could overflow. With a count of 3 and a max of 10, a sum of
  // 9 is refused, and so is 33, whose mean is 11.
  if (*sum < *max || *sum / h.count() > *max) {
    return Malformed(where, "its sum " + std::to_string(*sum) + " does not fit its values");
  }
  return h;
}

engine::Result<void> ReadPlays(const Json& plays, SwarmReport& report) {
  const std::string where = "plays";
  // Pairs each key with the field it fills, so one loop reads them all. `failed` has to be in the
  // report before ReadFailures runs.
  std::pair<const char*, std::uint64_t*> fields[] = {{"started", &report.started},
                                                     {"done", &report.done},
                                                     {"failed", &report.failed},
                                                     {"stopped", &report.stopped}};
  for (auto& [key, field] : fields) {
    auto n = Count(plays, where, key);
    if (!n) return n.error();
    *field = *n;
  }
  return {};
}

// Needs the players, the failed plays and the steps in the report already, as each failure is
// checked against all three.
engine::Result<void> ReadFailures(const Json& list, SwarmReport& report) {
  if (list.size() > SwarmReport::kFailuresKept) {
    return Malformed("failures",
                     "holds more than the " + std::to_string(SwarmReport::kFailuresKept) + " kept");
  }
  // The list may be shorter than the number of failed plays, since it is cut at kFailuresKept, but
  // not longer: each entry stands for one failed play.
  if (list.size() > report.failed) {
    return Malformed("failures", "holds " + std::to_string(list.size()) + " for " +
                                     std::to_string(report.failed) + " failed plays");
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "failures[" + std::to_string(i) + "]";
    if (!list[i].is_object()) return Malformed(where, "expects an object");
    PlayerFailure f;
    auto player = Count(list[i], where, "player");
    if (!player) return player.error();
    // Players count from 0, so in a swarm of 10 the last one is 9 and 10 is refused.
    if (*player >= report.players) {
      return Malformed(where, "player " + std::to_string(*player) + " is not one of the " +
                                  std::to_string(report.players));
    }
    f.player = *player;
    auto step = Count(list[i], where, "step");
    if (!step) return step.error();
    // Steps count from 1, so the number of steps is itself the last valid one: with 5 steps, 5 is
    // taken and 6 is refused. This also bounds the value before it is narrowed to int.
    if (*step > report.steps.size()) {
      return Malformed(where, "step " + std::to_string(*step) + " is past the last step");
    }
    f.step = static_cast<int>(*step);
    auto message = Text(list[i], where, "message");
    if (!message) return message.error();
    f.message = std::move(*message);
    report.failures.push_back(std::move(f));
  }
  return {};
}

// Fills the requests by name. ReadPerSecond adds up their counts, so it has to run after this.
engine::Result<void> ReadRequests(const Json& requests, SwarmReport& report) {
  for (const auto& [name, stats] : requests.items()) {
    const std::string where = "requests.\"" + name + "\"";
    if (!stats.is_object()) return Malformed(where, "expects an object");
    RequestStats r;
    auto latency = Typed(stats, where, "latency", false);
    if (!latency) return latency.error();
    auto h = ReadHistogram(**latency, Place(where, "latency"));
    if (!h) return h.error();
    r.latency = std::move(*h);
    auto count = Count(stats, where, "count");
    if (!count) return count.error();
    // The count is written twice, beside the histogram and inside it. The report keeps the
    // histogram's, so the two must agree.
    if (*count != r.latency.count()) {
      return Malformed(where, "its count " + std::to_string(*count) + " is not its latency's " +
                                  std::to_string(r.latency.count()));
    }
    auto errors = Typed(stats, where, "errors", false);
    if (!errors) return errors.error();
    std::uint64_t failed = 0;
    for (const auto& [kind, n] : (*errors)->items()) {
      auto value = Count(**errors, Place(where, "errors"), kind);
      if (!value) return value.error();
      // `failed` never passes the latency's count, so the subtraction can't wrap. Of 10 exchanges,
      // 6 errors of one kind leave room for 4 more, and a second kind with 5 is refused.
      if (*value > r.latency.count() - failed) {
        return Malformed(Place(where, "errors"), "more errors than exchanges");
      }
      failed += *value;
      r.errors.emplace(kind, *value);
    }
    report.requests.emplace(name, std::move(r));
  }
  return {};
}

// A step's place in the list is its number less one, so the order of the document is kept as it
// stands.
engine::Result<void> ReadSteps(const Json& steps, SwarmReport& report) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string where = "steps[" + std::to_string(i) + "]";
    if (!steps[i].is_object()) return Malformed(where, "expects an object");
    StepStats s;
    auto step = Text(steps[i], where, "step");
    if (!step) return step.error();
    s.step = std::move(*step);
    auto time = Typed(steps[i], where, "time", false);
    if (!time) return time.error();
    auto h = ReadHistogram(**time, Place(where, "time"));
    if (!h) return h.error();
    s.time = std::move(*h);
    report.steps.push_back(std::move(s));
  }
  return {};
}

engine::Result<void> ReadPerSecond(const Json& list, SwarmReport& report) {
  std::uint64_t total = 0, requests = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& n = list[i];
    const std::string where = "requestsPerSecond[" + std::to_string(i) + "]";
    if (!n.is_number_unsigned() && !(n.is_number_integer() && n.get<std::int64_t>() >= 0)) {
      return Malformed(where, "holds " + n.dump() + ", not a count");
    }
    // The room left is compared rather than the sum, which could wrap and then match the requests
    // by chance.
    if (n.get<std::uint64_t>() > std::numeric_limits<std::uint64_t>::max() - total) {
      return Malformed("requestsPerSecond", "adds up past any count");
    }
    total += n.get<std::uint64_t>();
    report.requestsPerSecond.push_back(n.get<std::uint64_t>());
  }
  for (const auto& [name, r] : report.requests)
    requests += r.latency.count();
  // Every exchange is counted once under its request and once in its second, so the totals must be
  // equal. A report with no requests and no seconds passes, both being 0.
  if (total != requests) {
    return Malformed("requestsPerSecond", "adds up to " + std::to_string(total) +
                                              " exchanges, not the requests' " +
                                              std::to_string(requests));
  }
  return {};
}

engine::Result<void> ReadShards(const Json& list, SwarmReport& report) {
  // Holds the shards read so far, which finds one listed twice in whatever order they come.
  std::set<ShardName> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "shards[" + std::to_string(i) + "]";
    std::optional<ShardName> shard;
    // Anything but a text leaves `shard` empty and gets the same message as a text that is no
    // shard.
    if (list[i].is_string()) shard = ReadShard(list[i].get<std::string>());
    if (!shard) return Malformed(where, "expects \"I/N\" with I below N, not " + list[i].dump());
    // All shards in the set have the same count, so comparing with one of them is enough: after
    // "0/4", "1/8" is refused.
    if (!seen.empty() && seen.begin()->count != shard->count) {
      return Malformed(where, "is a shard of " + std::to_string(shard->count) + ", not of " +
                                  std::to_string(seen.begin()->count));
    }
    if (!seen.insert(*shard).second) return Malformed(where, "is there twice");
    report.shards.push_back(ShardText(*shard));
  }
  return {};
}

// Finds the report itself or the one in an envelope. A document with a "format" of its own is
// taken as the report even if it also has a "result". When neither fits, the document comes back
// unchanged and ReportFromJson says what is missing.
const Json* ReportIn(const Json& document) {
  if (document.is_object() && !document.contains("format") && document.contains("result") &&
      document["result"].is_object()) {
    return &document["result"];  // the envelope of `fpsclient swarm --json`
  }
  return &document;
}

}  // namespace

// Keys are written in the order given here, and the maps give their names sorted, so equal reports
// make the same text.
Json ToJson(const SwarmReport& report) {
  // An object from the start, so a report without requests writes {} and not null, which
  // ReportFromJson would refuse. The errors and the lists below start the same way.
  Json requests = Json::object();
  for (const auto& [name, r] : report.requests) {
    Json errors = Json::object();
    for (const auto& [kind, n] : r.errors)
      errors[kind] = n;
    requests[name] = Json{{"count", r.latency.count()},
                          {"errors", std::move(errors)},
                          {"latency", HistogramJson(r.latency)}};
  }
  Json steps = Json::array();
  for (const StepStats& s : report.steps) {
    steps.push_back(Json{{"step", s.step}, {"time", HistogramJson(s.time)}});
  }
  Json failures = Json::array();
  for (const PlayerFailure& f : report.failures) {
    failures.push_back(Json{{"player", f.player}, {"step", f.step}, {"message", f.message}});
  }
  return Json{{"format", kFormat},
              {"subBuckets", Histogram::kSubBuckets},
              {"scenario", report.scenario},
              {"players", report.players},
              {"shards", report.shards},
              {"plays",
               {{"started", report.started},
                {"done", report.done},
                {"failed", report.failed},
                {"stopped", report.stopped}}},
              {"seconds", report.seconds},
              {"cpuSeconds", report.cpuSeconds},
              {"peakMemoryBytes", report.peakMemoryBytes},
              {"failures", std::move(failures)},
              {"requests", std::move(requests)},
              {"steps", std::move(steps)},
              {"requestsPerSecond", report.requestsPerSecond}};
}

engine::Result<SwarmReport> ReportFromJson(const Json& document) {
  const Json& doc = *ReportIn(document);
  // Checked before any member is looked up, so a list or a bare number is named for what it is
  // rather than for a missing key.
  if (!doc.is_object()) return Malformed("the report", "expects an object");
  auto format = Member(doc, "", "format");
  if (!format) return Malformed("the report", "is no swarm report: it has no \"format\"");
  // Compares as JSON, so a "format" of another type, such as the text "1", is simply unequal and
  // needs no check of its type.
  if (**format != kFormat) {
    return Malformed("format", (*format)->dump() + " is not one this client reads (" +
                                   std::to_string(kFormat) + ")");
  }
  auto sub = Count(doc, "", "subBuckets");
  if (!sub) return sub.error();
  // Bucket numbers mean the same values only under the same division into sub-buckets, and Merge
  // adds bucket by bucket, so a report made with another number can't be read.
  if (*sub != static_cast<std::uint64_t>(Histogram::kSubBuckets)) {
    return Malformed("subBuckets", std::to_string(*sub) + " is not this client's " +
                                       std::to_string(Histogram::kSubBuckets));
  }

  // Filled bit by bit as the checks pass. On an error it is dropped, so a caller gets a whole
  // report or none.
  SwarmReport report;
  auto scenario = Text(doc, "", "scenario");
  if (!scenario) return scenario.error();
  report.scenario = std::move(*scenario);
  auto players = Count(doc, "", "players");
  if (!players) return players.error();
  report.players = *players;
  auto seconds = Seconds(doc, "", "seconds");
  if (!seconds) return seconds.error();
  report.seconds = *seconds;
  auto cpu = Seconds(doc, "", "cpuSeconds");
  if (!cpu) return cpu.error();
  report.cpuSeconds = *cpu;
  auto memory = Count(doc, "", "peakMemoryBytes");
  if (!memory) return memory.error();
  report.peakMemoryBytes = *memory;

  // In this order: the failures are checked against the plays and the steps, the seconds against
  // the requests.
  auto shards = Typed(doc, "", "shards", true);
  if (!shards) return shards.error();
  if (auto read = ReadShards(**shards, report); !read) return read.error();
  auto plays = Typed(doc, "", "plays", false);
  if (!plays) return plays.error();
  if (auto read = ReadPlays(**plays, report); !read) return read.error();
  auto steps = Typed(doc, "", "steps", true);
  if (!steps) return steps.error();
  if (auto read = ReadSteps(**steps, report); !read) return read.error();
  auto failures = Typed(doc, "", "failures", true);
  if (!failures) return failures.error();
  if (auto read = ReadFailures(**failures, report); !read) return read.error();
  auto requests = Typed(doc, "", "requests", false);
  if (!requests) return requests.error();
  if (auto read = ReadRequests(**requests, report); !read) return read.error();
  auto perSecond = Typed(doc, "", "requestsPerSecond", true);
  if (!perSecond) return perSecond.error();
  if (auto read = ReadPerSecond(**perSecond, report); !read) return read.error();
  return report;
}

engine::Result<void> Merge(SwarmReport& into, const SwarmReport& shard) {
  // The first report is taken whole, without the shard checks below. A report that names no shard
  // can thus be read alone through MergeReportFiles, but nothing can be merged with it afterwards.
  if (into == SwarmReport{}) {
    into = shard;
    return {};
  }
  if (shard.scenario != into.scenario) {
    return Error{ErrorCode::Malformed,
                 "a report of \"" + shard.scenario + "\", not of \"" + into.scenario + "\""};
  }
  if (shard.players != into.players) {
    return Error{ErrorCode::Malformed, "a swarm of " + std::to_string(shard.players) +
                                           " players, not of " + std::to_string(into.players)};
  }
  // A working copy: the new shards go in here while they are still being checked, and `into` gets
  // them once all have passed.
  std::set<ShardName> shards;
  for (const std::string& s : into.shards) {
    if (auto name = ReadShard(s)) shards.insert(*name);
  }
  if (shard.shards.empty() || into.shards.empty()) {
    return Error{ErrorCode::Malformed,
                 "a report that names no shard may hold the same players as another"};
  }
  for (const std::string& s : shard.shards) {
    auto name = ReadShard(s);
    if (!name) return Error{ErrorCode::Malformed, "shard \"" + s + "\" is not \"I/N\""};
    if (!shards.empty() && shards.begin()->count != name->count) {
      return Error{ErrorCode::Malformed,
                   "shard " + s + " is not one of " + std::to_string(shards.begin()->count)};
    }
    // Finds a shard that `into` has already and also one that the added report lists twice.
    // Without it the same players' plays would count double.
    if (!shards.insert(*name).second) {
      return Error{ErrorCode::Malformed, "shard " + s + " is in the report already"};
    }
  }
  // Decided before anything changes. Reports with no steps merge with those that have some: if
  // `into` has none it takes the shard's, and if the shard has none the adding loop below does
  // nothing.
  const bool takeSteps = into.steps.empty();
  if (!takeSteps && !shard.steps.empty()) {
    bool same = into.steps.size() == shard.steps.size();
    for (std::size_t i = 0; same && i < into.steps.size(); ++i) {
      // The steps' texts must match place by place, since times are added by number and would
      // otherwise mix different steps. The times themselves may differ.
      same = into.steps[i].step == shard.steps[i].step;
    }
    if (!same) return Error{ErrorCode::Malformed, "its steps are not the other reports' steps"};
  }

  // Nothing is refused past this point, so a refusal leaves `into` as it was.
  into.shards.clear();
  // Written from the set, so the shards come out by number whatever order the reports were merged
  // in.
  for (const ShardName& s : shards)
    into.shards.push_back(ShardText(s));
  into.started += shard.started;
  into.done += shard.done;
  into.failed += shard.failed;
  into.stopped += shard.stopped;
  into.failures.insert(into.failures.end(), shard.failures.begin(), shard.failures.end());
  // Sorted before the cut below, so the lowest players stay, whichever report they came from. Step
  // and message settle ties, which keeps the result the same in any order of merging.
  std::stable_sort(into.failures.begin(), into.failures.end(),
                   [](const PlayerFailure& a, const PlayerFailure& b) {
                     return std::tie(a.player, a.step, a.message) <
                            std::tie(b.player, b.step, b.message);
                   });
  if (into.failures.size() > SwarmReport::kFailuresKept) {
    // Cutting here loses none of the overall first: with each list holding the first of its own
    // side, a failure among the first 100 of both is among the first 100 of its own.
    into.failures.resize(SwarmReport::kFailuresKept);
  }
  for (const auto& [name, r] : shard.requests) {
    // A request that `into` has not seen starts as an empty entry, so the adds below serve new and
    // known ones alike. The error kinds start from 0 in the same way.
    RequestStats& mine = into.requests[name];
    mine.latency.Add(r.latency);
    for (const auto& [kind, n] : r.errors)
      mine.errors[kind] += n;
  }
  if (takeSteps) {
    into.steps = shard.steps;
  } else {
    for (std::size_t i = 0; i < shard.steps.size(); ++i)
      into.steps[i].time.Add(shard.steps[i].time);
  }
  // Grown with zeros so that every second of the shard has a place. 5, 3 with 2, 2, 4 added
  // becomes 7, 5, 4; a longer `into` keeps its tail as it is.
  if (shard.requestsPerSecond.size() > into.requestsPerSecond.size()) {
    into.requestsPerSecond.resize(shard.requestsPerSecond.size());
  }
  for (std::size_t i = 0; i < shard.requestsPerSecond.size(); ++i) {
    into.requestsPerSecond[i] += shard.requestsPerSecond[i];
  }
  // Two shards of 60 and 62 seconds make 62, while 30 and 31 seconds of processor time make 61.
  into.seconds = std::max(into.seconds, shard.seconds);
  into.cpuSeconds += shard.cpuSeconds;
  into.peakMemoryBytes += shard.peakMemoryBytes;
  return {};
}

engine::Result<SwarmReport> MergeReportFiles(const std::vector<std::string>& paths) {
  // Without this, no paths would give an empty report that looks like a swarm in which nothing
  // happened.
  if (paths.empty()) return Error{ErrorCode::Missing, "no report to merge"};
  SwarmReport merged;
  for (const std::string& path : paths) {
    auto text = engine::ReadLocalFile(path, kReportFileLimit);
    if (!text) return text.error();  // names the path
    auto doc = engine::json::Parse<Json>(*text);
    if (!doc) return Error{doc.error().code, path + ": " + doc.error().message};
    auto report = ReportFromJson(*doc);
    if (!report) return Error{report.error().code, path + ": " + report.error().message};
    // The first file fills the empty report and later ones are checked against all before them, so
    // of two that don't fit together the later is named. The first error ends the work and the
    // part merged so far is dropped.
    if (auto merge = Merge(merged, *report); !merge) {
      return Error{merge.error().code, path + ": " + merge.error().message};
    }
  }
  return merged;
}

}  // namespace fpsclient::swarm
