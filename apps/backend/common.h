#pragma once
// Small rules shared by both servers.

#include <functional>
#include <string>
#include <string_view>

namespace fpsclient::backend {

// An answer in plain text or HTML.
struct TextReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
};

// A handler of a route: the owner's member function, called on the owner. The owners live as long
// as the server that calls them.
template <class Owner, class Reply, class Request>
std::function<Reply(const Request&)> Bind(Owner* owner, Reply (Owner::*handler)(const Request&)) {
  return [owner, handler](const Request& request) { return (owner->*handler)(request); };
}

// Without white space at either end, as the client's own blank test trims.
std::string Trimmed(const std::string& text);

// name@domain.tld without white space or the login server's separators.
bool LooksLikeEmail(std::string_view text);

// 32 lower-case hex digits from the secure random source.
std::string RandomToken();

// Deeper than any document the game sends; far below what would hurt the parser's stack.
inline constexpr int kJsonNestingLimit = 64;

// Arrays and objects in `text` nest no deeper than `limit` ([] is depth 1), brackets inside
// strings not counted. Measured on the text, so a hostile document is refused before anything is
// built from it; whether the rest is valid JSON is the parser's to say.
bool NestsWithin(std::string_view text, int limit = kJsonNestingLimit);

}  // namespace fpsclient::backend
