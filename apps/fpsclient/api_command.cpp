// fpsclient api ENDPOINT [member=value ...]: one request of the operator's API through the
// client's own transport, with the transport's log lines and the callback's three arguments.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "client_setup.h"
#include "commands.h"
#include "fpsclient/api/api_controller.h"
#include "fpsclient/api/end_points.h"
#include "fpsclient/api/log_mask.h"
#include "fpsclient/api/messages.h"
#include "fpsclient/platform/engine/result.h"
#include "fpsclient/platform/engine/runner.h"

namespace fpsclient {

namespace {

using OrderedJson = engine::json::Json;

// Filled by the callback that Make hands to the controller. called tells an unanswered request
// from a failed one: ok is false in both cases, so ApiCommand tests called first.
struct Outcome {
  bool called = false;
  bool ok = false;
  OrderedJson record;  // null when none
  std::string message;
};

// Hides the request and response types behind JSON, so that endpoints with different records fit
// in one table and ApiCommand can treat them alike.
struct Endpoint {
  OrderedJson defaults;  // the request record with every member unset
  std::function<bool(APIController&, const OrderedJson&, Outcome&)> send;
};

// Builds the table entry for one pair of record types. The lambda keeps the endPoint pointer, not
// a copy of its text, so the string must live as long as the table; the EndPoints constants do.
template <class Req, class Res>
Endpoint Make(const char* endPoint) {
  Endpoint e;
  // The conversion from a default-built record supplies the member names and JSON types that
  // Assign checks against. A member left out of that conversion could not be set from the command
  // line.
  e.defaults = Req{};
  e.send = [endPoint](APIController& controller, const OrderedJson& doc, Outcome& out) {
    Req request;
    // get throws when a JSON value does not fit its member. Then nothing is sent and the callback
    // never runs.
    try {
      request = doc.get<Req>();
    } catch (const nlohmann::json::exception&) {
      return false;
    }
    controller.SendRequest<Req, Res>(
        std::move(request),
        [&out](bool ok, std::optional<Res> record, std::string message) {
          out.called = true;
          out.ok = ok;
          // A missing record becomes JSON null, which ApiCommand prints as "none" and Done reads
          // as status 0.
          out.record = record ? OrderedJson(*record) : OrderedJson();
          out.message = std::move(message);
        },
        endPoint);
    return true;
  };
  return e;
}

// Built on the first call and const from then on, so references into it stay valid for the rest of
// the run. The map's order also sorts the endpoint list in the usage text.
const std::map<std::string, Endpoint>& Endpoints() {
  static const std::map<std::string, Endpoint> table = {
      {EndPoints::USER_LOGIN, Make<LoginRequest, LoginResponse>(EndPoints::USER_LOGIN)},
      {EndPoints::USER_LOGOUT, Make<LogoutRequest, LogoutResponse>(EndPoints::USER_LOGOUT)},
      {EndPoints::WITHDRAW_PAYMENT,
       Make<WithdrawRequest, WithdrawResponse>(EndPoints::WITHDRAW_PAYMENT)},
      {EndPoints::FORGOT_PASSWORD,
       Make<ForgotPasswordRequest, ForgotPasswordResponse>(EndPoints::FORGOT_PASSWORD)},
      {EndPoints::USER_REQUEST_OTP,
       Make<RequestOTPRequest, RequestOTPResponse>(EndPoints::USER_REQUEST_OTP)},
      {EndPoints::USER_VERIFY_OTP,
       Make<VerifyOTPRequest, VerifyOTPResponse>(EndPoints::USER_VERIFY_OTP)},
      {EndPoints::USER_GAMES_PLAYED,
       Make<GamesPlayedByUserRequestBody, GamesPlayedByUserResponseBody>(
           EndPoints::USER_GAMES_PLAYED)},
      {EndPoints::VERSION_CHECK,
       Make<VersionCheckRequest, VersionCheckResponse>(EndPoints::VERSION_CHECK)},
      {EndPoints::CAPTURE_PAYMENT,
       Make<RazorPayCapturePaymentRequest, RazorPayCapturePaymentResponse>(
           EndPoints::CAPTURE_PAYMENT)},
      {EndPoints::REQUEST_GAME_SESSION, Make<RequestGameSessionRequest, RequestGameSessionResponse>(
                                            EndPoints::REQUEST_GAME_SESSION)},
      {EndPoints::STORE_GAME_SESSION,
       Make<StoreGameSessionDataRequestBody, StoreGameSessionDataResponseBody>(
           EndPoints::STORE_GAME_SESSION)},
      {EndPoints::GAME_BET_ACTIVITY,
       Make<GameBetActivityRequest, GameBetActivityResponse>(EndPoints::GAME_BET_ACTIVITY)},
      {EndPoints::GAME_PLAY_ACTIVITY,
       Make<GamePlayActivityRequest, GamePlayActivityResponse>(EndPoints::GAME_PLAY_ACTIVITY)},
  };
  return table;
}

// Sets doc at a dotted path ("data.fullName") to the text, typed like the member it replaces.
engine::Result<void> Assign(OrderedJson& doc, const std::string& path, const std::string& text) {
  using engine::Error;
  using engine::ErrorCode;
  // at walks down one member for each part of the path. With "data.fullName" the first round finds
  // the dot at 4 and enters "data"; the second starts at 5, finds no dot, takes "fullName" and
  // stops there.
  OrderedJson* at = &doc;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    const std::string name = path.substr(start, dot - start);
    // Tested before the [] below, which would quietly add an unknown name as a null member. It
    // also refuses a path that goes on below a plain value, and an empty name unless the record
    // has one.
    if (!at->is_object() || !at->contains(name)) {
      return Error{ErrorCode::Malformed, "the request has no member '" + path + "'"};
    }
    at = &(*at)[name];
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Replacing a whole record with text would lose its members and break the conversion back to the
  // request type.
  if (at->is_object()) {
    return Error{ErrorCode::Malformed,
                 "'" + path + "' is a record: set its members (" + path + ".NAME=...)"};
  }
  // Read as the standard conversions read, the whole text and nothing beyond the type's range.
  const char* begin = text.c_str();
  char* end = nullptr;
  // The conversions set errno on a range error but do not clear it on success, so an older ERANGE
  // would make a good number look bad.
  errno = 0;
  // Asked before is_number, which is true for floating-point values as well. The default decides
  // the type: "1.5" suits a member whose default is 0.0 but is refused where it is 0.
  if (at->is_number_float()) {
    const double v = std::strtod(begin, &end);
    if (end == begin || end != begin + text.size() || errno == ERANGE) {
      return Error{ErrorCode::WrongType, "'" + path + "' is a number, not '" + text + "'"};
    }
    *at = v;
  } else if (at->is_number()) {
    const long long v = std::strtoll(begin, &end, 10);
    // end == begin catches empty text or text with no digits, and the second test catches
    // leftovers such as "12abc". 2147483648 fits a long long but is above INT32_MAX, so it is
    // refused before the cast to int could change it.
    if (end == begin || end != begin + text.size() || errno == ERANGE || v < INT32_MIN ||
        v > INT32_MAX) {
      return Error{ErrorCode::WrongType,
                   "'" + path + "' is a whole number (32 bits), not '" + text + "'"};
    }
    *at = static_cast<int>(v);
  } else {
    *at = text;
  }
  return {};
}

// The backend's verdict in the record's status: 1 is done (a game session is granted with 2 as
// well); logout and play activity are answered without one the client reads.
bool Done(const std::string& endPoint, const OrderedJson& record) {
  if (endPoint == EndPoints::USER_LOGOUT || endPoint == EndPoints::GAME_PLAY_ACTIVITY) return true;
  const int status = record.is_object() ? record.value("status", 0) : 0;
  return status == 1 || (endPoint == EndPoints::REQUEST_GAME_SESSION && status == 2);
}

// Why an exchange gave no record, in the transport's words.
std::pair<std::string, std::string> Why(const APIController::Exchange& exchange) {
  if (exchange.kind == engine::WebErrorKind::None) {
    return {"failed", "the answer is not the endpoint's record"};
  }
  return TransportFailure(exchange.kind, exchange.error);
}

}  // namespace

std::string ApiUsage() {
  std::string usage =
      "usage: fpsclient api ENDPOINT [member=value ...] [--config FILE] [--data DIR]\n"
      "                     [--resources DIR] [--json]\n"
      "  nested members are written data.fullName=...; apiKey comes from the settings\n"
      "  exit 0 only when the backend's status says done (1; 2 too for a game session)\n"
      "endpoints:";
  for (auto& [name, e] : Endpoints())
    usage += " " + name;
  return usage + "\n";
}

// Checks words, members and settings before an engine exists, so a usage error sends nothing.
// After the request it prints what came back first and then picks the exit code, so a refused
// answer can still be read.
int ApiCommand(const Args& all, CommonOptions options) {
  FlagReader flags = CommandFlags("api", ApiUsage(), options);
  const auto words = flags.Read(all);
  if (!words) return flags.exitCode();
  Output& out = Out(options);
  const Args& args = *words;
  if (args.empty()) return out.Usage("no endpoint given");
  if (!Endpoints().count(args[0])) return out.Usage("unknown endpoint \"" + args[0] + "\"");
  const Endpoint& endpoint = Endpoints().at(args[0]);

  OrderedJson request = endpoint.defaults;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Splits at the first '=', so a value may hold more of them: "password=a=b" sets password to
    // "a=b". "member=" gives empty text, which a string member takes and a number refuses.
    const std::size_t eq = args[i].find('=');
    if (eq == std::string::npos) return out.Usage("\"" + args[i] + "\" is not member=value");
    if (engine::Result<void> set = Assign(request, args[i].substr(0, eq), args[i].substr(eq + 1));
        !set) {
      return out.Usage(set.error().message);
    }
  }
  auto deployment = LoadDeployment(options);
  // LoadDeployment has already reported the problem, so just the exit code is left to give; the
  // same holds for MakeEngine below.
  if (!deployment) return 2;
  if (deployment->apiBaseURL.empty()) {
    return out.Usage("no apiBaseURL in the settings (--config FILE or FPSCLIENT_APIBASEURL)");
  }
  // Comes after the assignments, so the settings win over an apiKey given on the command line. The
  // contains test keeps [] from adding the member to requests that lack it.
  if (request.contains("apiKey")) request["apiKey"] = deployment->apiKey;

  auto e = MakeEngine(options, *deployment);
  if (!e) return 2;
  // Attached before the request is sent, so that the transport's lines for it are caught.
  const CommandLog log(*e, options);
  auto* controller = e->CreateObject("APIController")->AddComponent<APIController>();
  controller->baseURL = deployment->apiBaseURL;
  controller->apiKey = deployment->apiKey;

  Outcome outcome;
  endpoint.send(*controller, request, outcome);
  // Runs the engine until the callback has fired or the time is up. The extra 10 seconds let the
  // transport's own timeout report first: with a timeout of 30 the wait ends at 40.
  engine::RunUntil(
      *e, [&] { return outcome.called; }, deployment->httpTimeoutSeconds + 10);
  log.Keep(out);

  // The program's own output hides secrets as the log lines do: a server may echo a password.
  const std::string record =
      outcome.record.is_null()
          ? std::string()
          : MaskSecrets(outcome.record.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
  const std::string message = MaskSecrets(outcome.message);
  // The record is masked as text and parsed back, so MaskSecrets must leave valid JSON. Bytes that
  // are not UTF-8 were replaced in the dump, which would otherwise throw.
  out.result = {{"transportOk", outcome.ok},
                {"record", record.empty() ? OrderedJson() : OrderedJson::parse(record)},
                {"message", message}};
  out.Print(std::string("ok: ") + (outcome.ok ? "true" : "false") +
            "\nrecord: " + (record.empty() ? "none" : record) + "\nmessage: " + message + "\n");
  // The order of these checks matters: the last exchange explains a failure once an answer has
  // come, and the status counts only when the transport succeeded.
  if (!outcome.called) {
    return out.Fail("transport",
                    "no answer within " +
                        std::to_string(static_cast<int>(deployment->httpTimeoutSeconds + 10)) +
                        " s");
  }
  if (!outcome.ok) {
    auto [kind, why] = Why(controller->lastExchange());
    return out.Fail(kind, args[0] + ": " + why);
  }
  if (!Done(args[0], outcome.record)) {
    const int status = outcome.record.is_object() ? outcome.record.value("status", 0) : 0;
    return out.Fail("refused",
                    args[0] + ": the backend refused it (status " + std::to_string(status) + ")");
  }
  return 0;
}

}  // namespace fpsclient
