/*
 * Turns one request body into one handler call. The constructor fills a table from endpoint name
 * to handler, and Handle looks the name up, parses the body, checks the key where the entry asks
 * for one and runs the handler. The HTTP status tells only how far a request got: 404, 400 or 401
 * when no handler ran, 200 once one did. The handler's own verdict is the status member of the
 * answer's body.
 */
#include "backend/rest_api.h"

#include "backend/common.h"
#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient::backend {

RestApi::RestApi(Context& context)
    : context_(context), accounts_(context), wallet_(context), games_(context) {
  AddRoutes(endpoints_, accounts_,
            {{"login", true, &RestAccounts::Login},
             {"logout", true, &RestAccounts::Logout},
             {"requestOTP", true, &RestAccounts::RequestOTP},
             {"verifyOTP", true, &RestAccounts::VerifyOTP},
             {"forgotPassword", true, &RestAccounts::ForgotPassword},
             {"gameVersionCheck", true, &RestAccounts::VersionCheck}});
  AddRoutes(endpoints_, wallet_,
            {{"withdrawPayment", true, &RestWallet::Withdraw},
             {"capturePayment", true, &RestWallet::CapturePayment}});
  AddRoutes(endpoints_, games_,
            {{"requestGameSession", true, &RestGames::RequestGameSession},
             {"storeGameSessionData", true, &RestGames::StoreGameSessionData},
             {"gamesPlayedByUserGameIdM", true, &RestGames::History},
             {"gamebetactivity", false, &RestGames::BetActivity},
             {"gameplayactivity", false, &RestGames::PlayActivity}});
  // Sessions are granted by requestGameSession only.
  endpoints_["requestSession"] = {true, [](const Json&) { return Status(0); }};
}

JsonReply RestApi::Handle(const std::string& endpoint, const std::string& body) {
  auto it = endpoints_.find(endpoint);
  if (it == endpoints_.end()) return {404, Status(0)};
  // The nesting is measured on the raw text, so a body that goes too deep is never built into a
  // tree.
  if (!NestsWithin(body)) {
    context_.Log("api " + endpoint + ": refused, the body nests deeper than " +
                 std::to_string(kJsonNestingLimit));
    return {400, Status(0)};
  }
  // With exceptions off a syntax error yields a discarded value. Arrays and bare values are
  // refused too, since the handlers look members up by name.
  Json request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return {400, Status(0)};
  if (it->second.keyed) {
    auto key = TextMember(request, "apiKey");
    if (!key || !crypto::ConstantTimeEqual(*key, context_.options.apiKey)) {
      context_.Log("api " + endpoint + ": refused, wrong or missing API key");
      return {401, Status(0)};
    }
  }
  return {200, it->second.handle(request)};
}

}  // namespace fpsclient::backend
