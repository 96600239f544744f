#pragma once
// Small rules shared by both servers.

#include <string>
#include <string_view>

namespace backend {

// An answer in plain text or HTML.
struct TextReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
};

// Without white space at either end, as the client's own blank test trims.
std::string Trimmed(const std::string& text);

// name@domain.tld without white space or the login server's separators.
bool LooksLikeEmail(std::string_view text);

// 32 lower-case hex digits from the secure random source.
std::string RandomToken();

}  // namespace backend
