#pragma once
// Shared pieces of the login-server scripts: form fields, the request hash and the replies.
// Replies are plain text that the game judges by substring tests, so no refusal text may hold
// one of its markers ("success", "save", "yes", "reply").

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "backend/common.h"
#include "backend/context.h"

namespace fpsclient::backend {

using Fields = std::multimap<std::string, std::string>;

struct FormRequest {
  const Fields& fields;
  std::string remoteAddress;
  std::string Field(const char* name) const;  // empty when absent
};

using Script = std::function<TextReply(const FormRequest&)>;
using Scripts = std::map<std::string, Script>;  // URL type name -> handler

// The scripts of a handler object, by URL type name.
template <class Owner>
void AddScripts(
    Scripts& scripts, Owner& owner,
    std::initializer_list<std::pair<const char*, TextReply (Owner::*)(const FormRequest&)>>
        routes) {
  for (const auto& [type, handler] : routes)
    scripts[type] = Bind(&owner, handler);
}

// H(x): lower-case hex MD5 of x followed by the secret, both read as 7-bit ASCII with "?" for
// every UTF-16 unit outside it, as the game computes it.
std::string RequestHash(std::string_view x, std::string_view secret);
// The request's "hash" field is H(x), compared in constant time.
bool HashChecks(const Context& context, const FormRequest& request, std::string_view x);

inline TextReply BadHash() {
  return {403, "Invalid request hash"};
}
// A refusal with one of the game's error codes (1 to 10).
inline TextReply ErrorCode(int code) {
  return {200, std::to_string(code)};
}

// A decimal 32-bit integer; surrounding white space and a leading sign allowed.
std::optional<std::int32_t> ParseInt(std::string_view text);

// Login and nick names travel inside "|"-separated replies and "/"-separated friend lists.
bool IsValidName(std::string_view name);

// Percent-encoding for a value inside a link.
std::string UrlEncode(std::string_view text);

}  // namespace fpsclient::backend
