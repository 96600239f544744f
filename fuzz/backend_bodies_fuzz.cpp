// The local backend's readers of what clients post: the REST side's JSON bodies and the login
// server's form bodies (decoded as the HTTP server decodes them). The first byte picks the
// endpoint or script, the rest is the body. Every body gets an answer: never a crash, and never
// an exception, which the server would turn into a 500 "internal error".

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backend/context.h"
#include "backend/database.h"
#include "backend/login_server.h"
#include "backend/rest_api.h"
#include "backend/schema.h"

namespace fpsclient {

namespace {

// The key and secret are short, so the fuzzer can find a key that passes.
backend::Context& Backend() {
  static backend::Context context([] {
    backend::Options options;
    options.apiKey = "k";
    options.loginSecretKey = "s";
    options.log = [](const std::string&) {};
    options.onOneTimeCode = [](const std::string&, const std::string&) {};
    options.onMail = [](const std::string&, const std::string&) {};
    if (!backend::LoginServer::CompleteScripts(options.scripts)) std::abort();
    return options;
  }());
  if (!context.db) {
    auto db = backend::Database::Open("");  // in memory
    if (!db) std::abort();
    auto lock = (*db)->Lock();
    backend::CreateSchema(**db);
    context.db = std::move(*db);
  }
  return context;
}

const char* const kEndpoints[] = {
    "login",
    "logout",
    "requestOTP",
    "verifyOTP",
    "forgotPassword",
    "gameVersionCheck",
    "withdrawPayment",
    "capturePayment",
    "requestGameSession",
    "storeGameSessionData",
    "gamesPlayedByUserGameIdM",
    "gamebetactivity",
    "gameplayactivity",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  backend::Context& context = Backend();
  static backend::RestApi rest(context);
  static backend::LoginServer login(context);
  static const std::vector<std::string> scripts = [] {
    std::vector<std::string> names;
    for (const auto& [type, script] : backend::LoginServer::DefaultScripts())
      names.push_back(script);
    return names;
  }();
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t pick = data[0];
  try {
    if (pick < std::size(kEndpoints)) {
      backend::JsonReply reply = rest.Handle(kEndpoints[pick], body);
      // The answer is written as the server writes it.
      (void)reply.body.dump(-1, ' ', false, backend::OrderedJson::error_handler_t::replace);
    } else {
      const std::string& script = scripts[pick % scripts.size()];
      httplib::Params fields;
      httplib::detail::parse_query_text(body, fields);
      (void)login.Handle(/*post=*/pick % 2 == 0, script, backend::FormRequest{fields, "127.0.0.1"});
    }
  } catch (const std::exception&) {
    std::abort();
  }
  return 0;
}

}  // namespace fpsclient
