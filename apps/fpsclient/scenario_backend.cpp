// The scenario steps on the run's local backend: the staff's tools (a credit, an activation, a
// ban, the answer to a ticket), another phone on the operator's API (a registration, matches),
// and what the backend texted, mailed and keeps in its wallets.

#include "scenario_backend.h"

#include <map>

#include "embedded_backend.h"

namespace fpsclient {

namespace {

// The game's ID at the operator, as the client sends it.
constexpr int kGameId = 3;
// The one entry fee the backend takes.
constexpr int kEntryFee = 20;

// A step that could not be done; later steps make no sense.
StepResult Cannot(std::string why) {
  StepResult result;
  result.stopped = true;
  result.failures.push_back(std::move(why));
  return result;
}

// The staff's tools answer what stopped them; a refusal stops the scenario, whose next steps
// count on it.
StepResult Staff(const backend::Result<void>& done, const std::string& todo,
                 const std::string& did) {
  // On success held has exactly one line, which the wallet credits take out with front(). On a
  // refusal held is empty and the reason, with the backend's own message, is the one failure.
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
  // An answer that is no JSON object, or an object without a status, counts as status 0 and so as
  // a no. The message then says status 0, which tells it apart from a request that got no answer.
  const int status = answer && answer->is_object() ? answer->value("status", 0) : 0;
  const std::string said =
      endPoint + (answer ? " answered status " + std::to_string(status) : " had no answer");
  if (status == 1 || status == 2) {
    result.held.push_back(said);
    return answer;
  }
  // The lines held by earlier calls stay in the same result, so it still tells how far the step
  // came before this request failed.
  result.stopped = true;
  result.failures.push_back(said);
  return std::nullopt;
}

// The last word of the text, where a mail puts its key.
std::string LastWord(const std::string& text) {
  // Trailing blanks and line ends are skipped first, or a mail ending in a newline would give an
  // empty word. For "Your key: AB12\r\n" end is 13, the last blank before it is at 9, start is 10,
  // and the four characters "AB12" come back. A text of blanks only gives "".
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  const std::size_t space = text.find_last_of(" \t\r\n", end);
  const std::size_t start = space == std::string::npos ? 0 : space + 1;
  return text.substr(start, end + 1 - start);
}

}  // namespace

BackendSteps::BackendSteps(EmbeddedBackend& backend) : backend_(backend) {}

StepResult BackendSteps::Run(const ScenarioStep& step, ScenarioRunner& runner) {
  return std::visit(
      [&](auto& s) {
        // The choice is made at compile time for each kind of step: a kind that is not on the
        // servers has no Do overload, so an ordinary if would not compile. Such a step ends as a
        // stopped result that names it.
        if constexpr (OnTheServers<std::decay_t<decltype(s)>>) {
          return Do(s, runner);
        } else {
          return Cannot(runner.Describe(step) + " is not a step on the servers");
        }
      },
      step);
}

std::vector<std::pair<std::string, std::string>> BackendSteps::Secrets() const {
  // These two exist before any step runs. The codes, keys and passwords that turn up during the
  // steps are given to the runner by the steps themselves, through runner.Secret.
  return {{"the API key", backend_.apiKey()},
          {"the login server's secret key", backend_.loginSecretKey()}};
}

StepResult BackendSteps::Do(const steps::TypeTextedCode& step, ScenarioRunner& runner) {
  for (auto& [field, phone] : step.fields) {
    const auto code = backend_.CodeSentTo(phone);
    // The first phone without a code stops the step; fields before it in the list have been typed
    // into by then and stay so.
    if (!code) return Cannot("the backend texted no code to " + QuotedText(phone));
    // The code is made known as a secret before it is typed, so the runner has it by the time
    // typing begins. Keep this order here and for the mailed key below.
    runner.Secret("the one-time code texted to " + phone, *code);
    if (auto why = runner.Type(field, *code)) return Cannot(std::move(*why));
  }
  return {};
}

StepResult BackendSteps::Do(const steps::TypeMailedKey& step, ScenarioRunner& runner) {
  for (auto& [field, address] : step.fields) {
    // No mail at all and a mail of nothing but blanks both come out as an empty key, so the one
    // check below covers both.
    const std::string key = LastWord(backend_.MailTo(address).value_or(""));
    if (key.empty()) return Cannot("the backend mailed nothing to " + QuotedText(address));
    runner.Secret("the key mailed to " + address, key);
    if (auto why = runner.Type(field, key)) return Cannot(std::move(*why));
  }
  return {};
}

StepResult BackendSteps::Do(const steps::ApiRegister& step, ScenarioRunner& runner) {
  runner.Secret("the password of " + step.phone + " at the operator's API", step.password);
  StepResult result;
  // The code read below is the one this request makes the backend text, so a refused request ends
  // the step here, with its failure already in the result.
  if (!Call(backend_, result, "requestOTP",
            {{"phoneNumber", step.phone}, {"purpose", "register"}})) {
    return result;
  }
  // Without a texted code an empty one is sent on, and the status of verifyOTP decides how the
  // step ends.
  const std::string code = backend_.CodeSentTo(step.phone).value_or("");
  runner.Secret("the one-time code texted to " + step.phone, code);
  // The answer is not looked at: Call has put either the held line or the failure and the stop
  // into the result, which is returned in both cases.
  Call(backend_, result, "verifyOTP",
       {{"phoneNumber", step.phone},
        {"purpose", "register"},
        {"OTP", code},
        {"data",
         {{"fullName", step.fullName}, {"email", step.email}, {"password", step.password}}}});
  return result;
}

// Signs in every player, then plays the games one after another, then signs everybody out. All
// requests share one result, and the first one refused ends the step.
StepResult BackendSteps::Do(const steps::ApiMatches& step, ScenarioRunner& runner) {
  StepResult result;
  std::map<std::string, int> userIds;  // by phone, for this sign-in
  for (auto& [phone, password] : step.players) {
    runner.Secret("the password of " + phone + " at the operator's API", password);
    auto answer = Call(backend_, result, "login", {{"phoneNumber", phone}, {"password", password}});
    if (!answer) return result;
    // value() throws on anything but an object, so the type of data is checked before the ID is
    // read. An answer without an ID gives 0.
    userIds[phone] = answer->contains("data") && (*answer)["data"].is_object()
                         ? (*answer)["data"].value("userId", 0)
                         : 0;
  }
  for (auto& [first, second] : step.games) {
    auto opened =
        Call(backend_, result, "requestGameSession",
             {{"userId", userIds[first.phone]}, {"gameId", kGameId}, {"betAmount", kEntryFee}});
    // The second player's request is sent only after the first one's was accepted, since || stops
    // at the first true operand.
    if (!opened ||
        !Call(backend_, result, "requestGameSession",
              {{"userId", userIds[second.phone]}, {"gameId", kGameId}, {"betAmount", kEntryFee}})) {
      return result;
    }
    // Both reports go under the session of the first player's answer; the second answer counts
    // only for its status.
    const std::string session = opened->value("sessionId", "");
    // The first player's report is sent before the second's, so the order within a game of the
    // scenario file is the order the backend sees.
    for (const steps::ApiMatches::Report* r : {&first, &second}) {
      if (!Call(backend_, result, "storeGameSessionData",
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
  // The IDs are needed until the last report is stored, so signing out waits for all games. A step
  // that stopped earlier returns before this loop and sends no logout.
  for (auto& [phone, _] : step.players) {
    if (!Call(backend_, result, "logout", {{"userId", userIds[phone]}})) return result;
  }
  return result;
}

StepResult BackendSteps::Do(const steps::CreditWallet& step, ScenarioRunner&) {
  StepResult result;
  for (auto& [phone, rupees] : step.credits) {
    const std::string credit = "Rs. " + std::to_string(rupees) + " to the wallet of " + phone;
    StepResult credited = Staff(backend_.server().CreditWallet(phone, rupees), "credit " + credit,
                                "credited " + credit);
    if (credited.stopped) {
      // A refused credit has no held lines of its own, so this overwrites nothing. Of three
      // credits with the second refused, the result has one held line and one failure, and the
      // third is never tried.
      credited.held = std::move(result.held);  // the credits before it were made
      return credited;
    }
    result.held.push_back(std::move(credited.held.front()));
  }
  return result;
}

StepResult BackendSteps::Do(const steps::Activate& step, ScenarioRunner&) {
  return Staff(backend_.server().ActivatePlayer(step.name), "activate the account " + step.name,
               "activated the account " + step.name);
}

StepResult BackendSteps::Do(const steps::Ban& step, ScenarioRunner&) {
  // Banning and lifting a ban are the same backend call; only the flag and the words of the report
  // differ.
  return Staff(backend_.server().SetBanned(step.name, true), "ban the account " + step.name,
               "banned the account " + step.name);
}

StepResult BackendSteps::Do(const steps::Unban& step, ScenarioRunner&) {
  return Staff(backend_.server().SetBanned(step.name, false),
               "lift the ban of the account " + step.name,
               "lifted the ban of the account " + step.name);
}

StepResult BackendSteps::Do(const steps::ReplyTicket& step, ScenarioRunner&) {
  const std::string ticket = "ticket " + std::to_string(step.id);
  return Staff(backend_.server().ReplyToTicket(step.id, step.text), "answer " + ticket,
               "answered " + ticket);
}

StepResult BackendSteps::Do(const steps::Wallets& step, ScenarioRunner&) {
  StepResult result;
  for (auto& [phone, wanted] : step.balances) {
    const backend::Result<int> balance = backend_.server().WalletBalance(phone);
    // Reading wallets is a check, not an action: a wallet that cannot be read or holds another sum
    // is a failure without a stop, and the remaining wallets are still compared.
    if (!balance) {
      result.failures.push_back("the wallet of " + QuotedText(phone) +
                                " cannot be read: " + balance.error().message);
      continue;
    }
    const std::string said = "the wallet of " + phone + " holds Rs. " + std::to_string(*balance);
    // The sums must be equal. A wallet of 80 where 100 is wanted fails with "holds Rs. 80,
    // expected Rs. 100".
    if (*balance == wanted) {
      result.held.push_back(said);
    } else {
      result.failures.push_back(said + ", expected Rs. " + std::to_string(wanted));
    }
  }
  return result;
}

StepResult BackendSteps::Do(const steps::Mailed& step, ScenarioRunner&) {
  StepResult result;
  for (auto& [address, text] : step.texts) {
    // Every address is checked even after a failure, and none of the failures stops the scenario.
    // The wanted text may stand anywhere in the mail, with the same upper and lower case.
    const auto mail = backend_.MailTo(address);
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
