/*
 * Tidies and checks text and makes random tokens, in free functions that keep no state between
 * calls.
 */
#include "backend/common.h"

#include <stdexcept>

#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient::backend {

std::string Trimmed(const std::string& text) {
  constexpr const char* kSpace = " \t\r\n\f\v";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  // A first non-blank exists here, so a last one does too: " ab " gives 1 and 2, hence 2
  // characters.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool LooksLikeEmail(std::string_view text) {
  if (text.size() > 254 || text.find_first_of(" \t\r\n|/\\\"<>") != std::string_view::npos) {
    return false;
  }
  auto at = text.find('@');
  if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  auto domain = text.substr(at + 1);
  auto dot = domain.rfind('.');
  // The last dot needs text on both sides: "b.co" passes with dot 1 of size 4, while ".co" and
  // "b." fail.
  return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
}

std::string RandomToken() {
  auto bytes = crypto::RandomBytes(16);
  if (bytes.size() != 16) throw std::runtime_error("no random bytes for a token");
  return crypto::ToHex(bytes);
}

bool NestsWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // an escaped quote does not end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace fpsclient::backend
