// The scenario steps on the run's local backend: the staff's tools (a credit, an activation, a
// ban, the answer to a ticket), another phone on the operator's API (a registration, matches),
// and what the backend texted, mailed and keeps in its wallets.

#include <cstdint>
#include <map>
#include <string_view>

#include "embedded_backend.h"
#include "scenario.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;
using Why = std::optional<std::string>;  // why a value does not read; nullopt when it does

// The game's ID at the operator, as the client sends it.
constexpr int kGameId = 3;
// The one entry fee the backend takes.
constexpr int kEntryFee = 20;

std::string Takes(std::string_view step, const std::string& what) {
  return "\"" + std::string(step) + "\" takes " + what;
}

template <class Step>
std::string Takes(const std::string& what) {
  return Takes(Step::kName, what);
}

bool IsText(const Json& v) {
  return v.is_string() && !v.get<std::string>().empty();
}

bool IsWhole(const Json& v, std::int64_t low, std::int64_t high) {
  if (v.is_number_unsigned()) {
    const std::uint64_t n = v.get<std::uint64_t>();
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
    if (key.empty() || !IsWhole(n, low, INT32_MAX)) return Takes(step, usage);
    out.emplace_back(key, n.get<int>());
  }
  return std::nullopt;
}

template <class Pairs>
Json WrittenPairs(const Pairs& pairs) {
  Json written = Json::object();
  for (auto& [key, value] : pairs)
    written[key] = value;
  return written;
}

template <class Step>
Why ReadName(const Json& v, std::string& out) {
  if (!IsText(v)) return Takes<Step>("a login-server account's name");
  out = v.get<std::string>();
  return std::nullopt;
}

Why ReadReport(const Json& v, const std::map<std::string, std::string>& players,
               steps::ApiMatches::Report& out) {
  constexpr const char* kUsage =
      "games of two reports, each {\"phone\": PHONE, \"finishTime\": SECONDS, \"finished\": "
      "BOOL, \"crashed\": BOOL}";
  if (!v.is_object() || !v.contains("phone") || !v.contains("finishTime")) {
    return Takes<steps::ApiMatches>(kUsage);
  }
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
  if (!players.contains(out.phone)) {
    return Takes<steps::ApiMatches>("games of its players: " + QuotedText(out.phone) +
                                    " is not among them");
  }
  return std::nullopt;
}

Json WrittenReport(const steps::ApiMatches::Report& r) {
  Json written = {{"phone", r.phone}, {"finishTime", WrittenNumber(r.finishTime)}};
  if (!r.finished) written["finished"] = false;
  if (r.crashed) written["crashed"] = true;
  return written;
}

// A step that could not be done; later steps make no sense.
StepResult Cannot(std::string why) {
  StepResult result;
  result.stopped = true;
  result.failures.push_back(std::move(why));
  return result;
}

template <class Step>
StepResult NoBackend() {
  return Cannot("\"" + std::string(Step::kName) +
                "\" needs the run's own local backend (fpsclient run --local-backend)");
}

// The staff's tools answer what stopped them; a refusal stops the scenario, whose next steps
// count on it.
StepResult Staff(const backend::Result<void>& done, const std::string& todo,
                 const std::string& did) {
  if (!done) return Cannot("the staff could not " + todo + ": " + done.error().message);
  StepResult result;
  result.held.push_back("the staff " + did);
  return result;
}

// One request of the operator's API from another phone: its answer when the status is 1 or 2
// (both mean yes), else nullopt with the failure in the result, which then stops.
std::optional<nlohmann::json> Call(EmbeddedBackend& backend, StepResult& result,
                                   const std::string& endPoint, const nlohmann::json& body) {
  auto answer = backend.Call(endPoint, body);
  const int status = answer && answer->is_object() ? answer->value("status", 0) : 0;
  const std::string said =
      endPoint + (answer ? " answered status " + std::to_string(status) : " had no answer");
  if (status == 1 || status == 2) {
    result.held.push_back(said);
    return answer;
  }
  result.stopped = true;
  result.failures.push_back(said);
  return std::nullopt;
}

// The last word of the text, where a mail puts its key.
std::string LastWord(const std::string& text) {
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  const std::size_t space = text.find_last_of(" \t\r\n", end);
  const std::size_t start = space == std::string::npos ? 0 : space + 1;
  return text.substr(start, end + 1 - start);
}

}  // namespace

// ---- reading and printing back -------------------------------------------------------------

namespace steps {

Why Read(const Json& v, TypeTextedCode& out) {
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
  const std::pair<const char*, std::string*> members[] = {
      {"phone", &out.phone},
      {"password", &out.password},
      {"fullName", &out.fullName},
      {"email", &out.email},
  };
  if (!v.is_object() || v.size() != std::size(members)) return Takes<ApiRegister>(kUsage);
  for (auto& [key, text] : members) {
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
  if (Why why = ReadTexts(v["players"], ApiMatches::kName, kUsage, out.players)) return why;
  const std::map<std::string, std::string> players(out.players.begin(), out.players.end());
  for (auto& game : v["games"]) {
    if (!game.is_array() || game.size() != 2) return Takes<ApiMatches>(kUsage);
    ApiMatches::Report first, second;
    if (Why why = ReadReport(game[0], players, first)) return why;
    if (Why why = ReadReport(game[1], players, second)) return why;
    if (first.phone == second.phone) {
      return Takes<ApiMatches>("games of two players: " + QuotedText(first.phone) +
                               " cannot play against itself");
    }
    out.games.emplace_back(std::move(first), std::move(second));
  }
  return std::nullopt;
}
Json Written(const ApiMatches& step) {
  Json games = Json::array();
  for (auto& [first, second] : step.games)
    games.push_back({WrittenReport(first), WrittenReport(second)});
  return {{"players", WrittenPairs(step.players)}, {"games", games}};
}

Why Read(const Json& v, CreditWallet& out) {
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
  return ReadTexts(v, Mailed::kName, "{ADDRESS: TEXT, ...}", out.texts);
}
Json Written(const Mailed& step) {
  return WrittenPairs(step.texts);
}

}  // namespace steps

// ---- doing ---------------------------------------------------------------------------------

StepResult ScenarioRunner::Do(const steps::TypeTextedCode& step) {
  if (!backend_) return NoBackend<steps::TypeTextedCode>();
  for (auto& [field, phone] : step.fields) {
    const auto code = backend_->CodeSentTo(phone);
    if (!code) return Cannot("the backend texted no code to " + QuotedText(phone));
    Secret("the one-time code texted to " + phone, *code);
    if (auto why = Type(field, *code)) return Cannot(std::move(*why));
  }
  return {};
}

StepResult ScenarioRunner::Do(const steps::TypeMailedKey& step) {
  if (!backend_) return NoBackend<steps::TypeMailedKey>();
  for (auto& [field, address] : step.fields) {
    const std::string key = LastWord(backend_->MailTo(address).value_or(""));
    if (key.empty()) return Cannot("the backend mailed nothing to " + QuotedText(address));
    Secret("the key mailed to " + address, key);
    if (auto why = Type(field, key)) return Cannot(std::move(*why));
  }
  return {};
}

StepResult ScenarioRunner::Do(const steps::ApiRegister& step) {
  if (!backend_) return NoBackend<steps::ApiRegister>();
  Secret("the password of " + step.phone + " at the operator's API", step.password);
  StepResult result;
  if (!Call(*backend_, result, "requestOTP",
            {{"phoneNumber", step.phone}, {"purpose", "register"}})) {
    return result;
  }
  const std::string code = backend_->CodeSentTo(step.phone).value_or("");
  Secret("the one-time code texted to " + step.phone, code);
  Call(*backend_, result, "verifyOTP",
       {{"phoneNumber", step.phone},
        {"purpose", "register"},
        {"OTP", code},
        {"data",
         {{"fullName", step.fullName}, {"email", step.email}, {"password", step.password}}}});
  return result;
}

StepResult ScenarioRunner::Do(const steps::ApiMatches& step) {
  if (!backend_) return NoBackend<steps::ApiMatches>();
  StepResult result;
  std::map<std::string, int> userIds;  // by phone, for this sign-in
  for (auto& [phone, password] : step.players) {
    Secret("the password of " + phone + " at the operator's API", password);
    auto answer =
        Call(*backend_, result, "login", {{"phoneNumber", phone}, {"password", password}});
    if (!answer) return result;
    userIds[phone] = answer->contains("data") && (*answer)["data"].is_object()
                         ? (*answer)["data"].value("userId", 0)
                         : 0;
  }
  for (auto& [first, second] : step.games) {
    auto opened =
        Call(*backend_, result, "requestGameSession",
             {{"userId", userIds[first.phone]}, {"gameId", kGameId}, {"betAmount", kEntryFee}});
    if (!opened ||
        !Call(*backend_, result, "requestGameSession",
              {{"userId", userIds[second.phone]}, {"gameId", kGameId}, {"betAmount", kEntryFee}})) {
      return result;
    }
    const std::string session = opened->value("sessionId", "");
    for (const steps::ApiMatches::Report* r : {&first, &second}) {
      if (!Call(*backend_, result, "storeGameSessionData",
                {{"sessionId", session},
                 {"userId", userIds[r->phone]},
                 {"gameId", kGameId},
                 {"data",
                  {{"hasCrashed", r->crashed ? 1 : 0},
                   {"finishTime", r->finishTime},
                   {"hasFinished", r->finished ? 1 : 0}}}})) {
        return result;
      }
    }
  }
  for (auto& [phone, _] : step.players) {
    if (!Call(*backend_, result, "logout", {{"userId", userIds[phone]}})) return result;
  }
  return result;
}

StepResult ScenarioRunner::Do(const steps::CreditWallet& step) {
  if (!backend_) return NoBackend<steps::CreditWallet>();
  StepResult result;
  for (auto& [phone, rupees] : step.credits) {
    const std::string credit = "Rs. " + std::to_string(rupees) + " to the wallet of " + phone;
    StepResult credited = Staff(backend_->server().CreditWallet(phone, rupees), "credit " + credit,
                                "credited " + credit);
    if (credited.stopped) {
      credited.held = std::move(result.held);  // the credits before it were made
      return credited;
    }
    result.held.push_back(std::move(credited.held.front()));
  }
  return result;
}

StepResult ScenarioRunner::Do(const steps::Activate& step) {
  if (!backend_) return NoBackend<steps::Activate>();
  return Staff(backend_->server().ActivatePlayer(step.name), "activate the account " + step.name,
               "activated the account " + step.name);
}

StepResult ScenarioRunner::Do(const steps::Ban& step) {
  if (!backend_) return NoBackend<steps::Ban>();
  return Staff(backend_->server().SetBanned(step.name, true), "ban the account " + step.name,
               "banned the account " + step.name);
}

StepResult ScenarioRunner::Do(const steps::Unban& step) {
  if (!backend_) return NoBackend<steps::Unban>();
  return Staff(backend_->server().SetBanned(step.name, false),
               "lift the ban of the account " + step.name,
               "lifted the ban of the account " + step.name);
}

StepResult ScenarioRunner::Do(const steps::ReplyTicket& step) {
  if (!backend_) return NoBackend<steps::ReplyTicket>();
  const std::string ticket = "ticket " + std::to_string(step.id);
  return Staff(backend_->server().ReplyToTicket(step.id, step.text), "answer " + ticket,
               "answered " + ticket);
}

StepResult ScenarioRunner::Do(const steps::Wallets& step) {
  if (!backend_) return NoBackend<steps::Wallets>();
  StepResult result;
  for (auto& [phone, wanted] : step.balances) {
    const backend::Result<int> balance = backend_->server().WalletBalance(phone);
    if (!balance) {
      result.failures.push_back("the wallet of " + QuotedText(phone) +
                                " cannot be read: " + balance.error().message);
      continue;
    }
    const std::string said = "the wallet of " + phone + " holds Rs. " + std::to_string(*balance);
    if (*balance == wanted) {
      result.held.push_back(said);
    } else {
      result.failures.push_back(said + ", expected Rs. " + std::to_string(wanted));
    }
  }
  return result;
}

StepResult ScenarioRunner::Do(const steps::Mailed& step) {
  if (!backend_) return NoBackend<steps::Mailed>();
  StepResult result;
  for (auto& [address, text] : step.texts) {
    const auto mail = backend_->MailTo(address);
    // What the mail says otherwise is not repeated: it may hold a key.
    if (!mail) {
      result.failures.push_back("the backend mailed nothing to " + QuotedText(address));
    } else if (mail->find(text) == std::string::npos) {
      result.failures.push_back("the last mail to " + address + " does not contain " +
                                QuotedText(text));
    } else {
      result.held.push_back("the last mail to " + address + " contains " + QuotedText(text));
    }
  }
  return result;
}

}  // namespace fpsclient
