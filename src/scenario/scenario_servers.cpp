// The scenario steps done on the servers (the program's ScenarioServers runs them): read, and
// printed back as the file has them.

#include <cstdint>
#include <map>
#include <string_view>

#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;
using Why = std::optional<std::string>;  // why a value does not read; nullopt when it does

// Takes the step's name as a value, for the helpers several kinds share. The word "takes" is added
// here, so `what` starts with the expected shape.
std::string Takes(std::string_view step, const std::string& what) {
  return "\"" + std::string(step) + "\" takes " + what;
}

template <class Step>
std::string Takes(const std::string& what) {
  return Takes(Step::kName, what);
}

bool IsText(const Json& v) {
  // An empty text counts as none, so the readers below refuse it like a value of another type.
  return v.is_string() && !v.get<std::string>().empty();
}

// `high` must not be negative, since it is cast to unsigned; the callers here pass INT32_MAX.
bool IsWhole(const Json& v, std::int64_t low, std::int64_t high) {
  if (v.is_number_unsigned()) {
    const std::uint64_t n = v.get<std::uint64_t>();
    // Compared as unsigned, so that huge values do not wrap. A negative `low` would turn into a
    // huge number when cast, so a low of 0 or less passes at once; with low 1, the value 0 fails
    // the last test.
    return n <= static_cast<std::uint64_t>(high) &&
           (low <= 0 || n >= static_cast<std::uint64_t>(low));
  }
  return v.is_number_integer() && v.get<std::int64_t>() >= low && v.get<std::int64_t>() <= high;
}

// {KEY: TEXT, ...} with texts that are not empty, in order.
Why ReadTexts(const Json& v, std::string_view step, const char* usage,
              std::vector<std::pair<std::string, std::string>>& out) {
  if (!v.is_object() || v.empty()) return Takes(step, usage);
  for (auto& [key, text] : v.items()) {
    // One bad entry refuses the whole step with the same usage text. Entries before it are already
    // in `out`, so a caller must drop `out` on an error.
    if (key.empty() || !IsText(text)) return Takes(step, usage);
    out.emplace_back(key, text.get<std::string>());
  }
  return std::nullopt;
}

// {KEY: N, ...} with whole numbers from `low`, in order.
Why ReadCounts(const Json& v, std::string_view step, const char* usage, int low,
               std::vector<std::pair<std::string, int>>& out) {
  if (!v.is_object() || v.empty()) return Takes(step, usage);
  for (auto& [key, n] : v.items()) {
    // The upper bound keeps get<int>() exact; `low` is what sets apart the kinds that allow 0 from
    // those that do not.
    if (key.empty() || !IsWhole(n, low, INT32_MAX)) return Takes(step, usage);
    out.emplace_back(key, n.get<int>());
  }
  return std::nullopt;
}

template <class Pairs>
Json WrittenPairs(const Pairs& pairs) {
  // Starting from an object makes an empty list print as {} rather than null. A key that occurs
  // twice keeps its last value.
  Json written = Json::object();
  for (auto& [key, value] : pairs)
    written[key] = value;
  return written;
}

template <class Step>
Why ReadName(const Json& v, std::string& out) {
  // Only the form is checked. Whether such an account exists is not known while the file is read.
  if (!IsText(v)) return Takes<Step>("a login-server account's name");
  out = v.get<std::string>();
  return std::nullopt;
}

Why ReadReport(const Json& v, const std::map<std::string, std::string>& players,
               steps::ApiMatches::Report& out) {
  constexpr const char* kUsage =
      "games of two reports, each {\"phone\": PHONE, \"finishTime\": SECONDS, \"finished\": "
      "BOOL, \"crashed\": BOOL}";
  // Only these two are required; "finished" and "crashed" may be left out and then keep the values
  // Report starts with.
  if (!v.is_object() || !v.contains("phone") || !v.contains("finishTime")) {
    return Takes<steps::ApiMatches>(kUsage);
  }
  // Goes over the members present rather than the ones known, so a misspelt key such as "crash"
  // ends in the last branch as an error instead of being ignored.
  for (auto& [key, value] : v.items()) {
    if (key == "phone" && IsText(value)) {
      out.phone = value.get<std::string>();
    } else if (key == "finishTime" && value.is_number() && value.get<double>() >= 0) {
      out.finishTime = value.get<double>();
    } else if ((key == "finished" || key == "crashed") && value.is_boolean()) {
      (key == "finished" ? out.finished : out.crashed) = value.get<bool>();
    } else {
      return Takes<steps::ApiMatches>(kUsage);
    }
  }
  // Checked after the loop, when the phone has been read wherever it stood in the object.
  if (!players.contains(out.phone)) {
    return Takes<steps::ApiMatches>("games of its players: " + QuotedText(out.phone) +
                                    " is not among them");
  }
  return std::nullopt;
}

Json WrittenReport(const steps::ApiMatches::Report& r) {
  Json written = {{"phone", r.phone}, {"finishTime", WrittenNumber(r.finishTime)}};
  // Only the unusual values are printed. A report reads back the same as long as Report starts as
  // finished and not crashed.
  if (!r.finished) written["finished"] = false;
  if (r.crashed) written["crashed"] = true;
  return written;
}

}  // namespace

// ---- reading and printing back -------------------------------------------------------------

namespace steps {

Why Read(const Json& v, TypeTextedCode& out) {
  // The step keeps the phone for each object, not a code, so the code has to be found when the
  // step is done.
  return ReadTexts(v, TypeTextedCode::kName, "{OBJECT: PHONE, ...}", out.fields);
}
Json Written(const TypeTextedCode& step) {
  return WrittenPairs(step.fields);
}

Why Read(const Json& v, TypeMailedKey& out) {
  return ReadTexts(v, TypeMailedKey::kName, "{OBJECT: ADDRESS, ...}", out.fields);
}
Json Written(const TypeMailedKey& step) {
  return WrittenPairs(step.fields);
}

Why Read(const Json& v, ApiRegister& out) {
  constexpr const char* kUsage =
      "{\"phone\": P, \"password\": W, \"fullName\": N, \"email\": E}, four texts";
  // Ties each key to the member it fills, so one loop checks and stores all four.
  const std::pair<const char*, std::string*> members[] = {
      {"phone", &out.phone},
      {"password", &out.password},
      {"fullName", &out.fullName},
      {"email", &out.email},
  };
  // With exactly as many members as the table and each key of the table found below, there is no
  // room for an unknown one.
  if (!v.is_object() || v.size() != std::size(members)) return Takes<ApiRegister>(kUsage);
  for (auto& [key, text] : members) {
    // contains goes first because operator[] on a const object must not be asked for a missing
    // key.
    if (!v.contains(key) || !IsText(v[key])) return Takes<ApiRegister>(kUsage);
    *text = v[key].get<std::string>();
  }
  return std::nullopt;
}
Json Written(const ApiRegister& step) {
  return {{"phone", step.phone},
          {"password", step.password},
          {"fullName", step.fullName},
          {"email", step.email}};
}

Why Read(const Json& v, ApiMatches& out) {
  constexpr const char* kUsage =
      "{\"players\": {PHONE: PASSWORD, ...}, \"games\": [[FIRST, SECOND], ...]}";
  if (!v.is_object() || v.size() != 2 || !v.contains("players") || !v.contains("games") ||
      !v["games"].is_array() || v["games"].empty()) {
    return Takes<ApiMatches>(kUsage);
  }
  // Players are read before the games, whose reports are checked against them. The usage passed on
  // is that of the whole step, so a fault here shows the full shape.
  if (Why why = ReadTexts(v["players"], ApiMatches::kName, kUsage, out.players)) return why;
  // The map serves only the lookups in ReadReport; out.players keeps the order for printing.
  const std::map<std::string, std::string> players(out.players.begin(), out.players.end());
  for (auto& game : v["games"]) {
    if (!game.is_array() || game.size() != 2) return Takes<ApiMatches>(kUsage);
    ApiMatches::Report first, second;
    if (Why why = ReadReport(game[0], players, first)) return why;
    if (Why why = ReadReport(game[1], players, second)) return why;
    // Each report alone may name any player, so the pair is compared once both are read, and
    // before they are moved into the list.
    if (first.phone == second.phone) {
      return Takes<ApiMatches>("games of two players: " + QuotedText(first.phone) +
                               " cannot play against itself");
    }
    out.games.emplace_back(std::move(first), std::move(second));
  }
  return std::nullopt;
}
Json Written(const ApiMatches& step) {
  // As this is a list, each push_back of two reports adds one nested pair, the [FIRST, SECOND]
  // that Read expects.
  Json games = Json::array();
  for (auto& [first, second] : step.games)
    games.push_back({WrittenReport(first), WrittenReport(second)});
  return {{"players", WrittenPairs(step.players)}, {"games", games}};
}

Why Read(const Json& v, CreditWallet& out) {
  // A credit of 0 is refused, unlike a balance in Wallets, where 0 reads.
  return ReadCounts(v, CreditWallet::kName, "{PHONE: RUPEES, ...}, rupees from 1", 1, out.credits);
}
Json Written(const CreditWallet& step) {
  return WrittenPairs(step.credits);
}

Why Read(const Json& v, Activate& out) {
  return ReadName<Activate>(v, out.name);
}
Json Written(const Activate& step) {
  return step.name;
}

Why Read(const Json& v, Ban& out) {
  return ReadName<Ban>(v, out.name);
}
Json Written(const Ban& step) {
  return step.name;
}

Why Read(const Json& v, Unban& out) {
  return ReadName<Unban>(v, out.name);
}
Json Written(const Unban& step) {
  return step.name;
}

Why Read(const Json& v, ReplyTicket& out) {
  constexpr const char* kUsage = "{\"id\": TICKET, \"text\": TEXT}";
  // The size of 2 together with both keys rules out further members. Ids run from 1 to the largest
  // int, so 0 is refused.
  if (!v.is_object() || v.size() != 2 || !v.contains("id") || !IsWhole(v["id"], 1, INT32_MAX) ||
      !v.contains("text") || !IsText(v["text"])) {
    return Takes<ReplyTicket>(kUsage);
  }
  out.id = v["id"].get<int>();
  out.text = v["text"].get<std::string>();
  return std::nullopt;
}
Json Written(const ReplyTicket& step) {
  return {{"id", step.id}, {"text", step.text}};
}

Why Read(const Json& v, Wallets& out) {
  return ReadCounts(v, Wallets::kName, "{PHONE: RUPEES, ...}", 0, out.balances);
}
Json Written(const Wallets& step) {
  return WrittenPairs(step.balances);
}

Why Read(const Json& v, Mailed& out) {
  // An empty text is refused, so an address cannot be listed without saying which text is meant.
  return ReadTexts(v, Mailed::kName, "{ADDRESS: TEXT, ...}", out.texts);
}
Json Written(const Mailed& step) {
  return WrittenPairs(step.texts);
}

}  // namespace steps

}  // namespace fpsclient
