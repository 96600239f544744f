/*
 * Reads form fields, checks the keyed hash of a request, and parses, filters and encodes text for
 * the login scripts. Handlers such as DataBase and Support fetch a value with Field and hand it to
 * HashChecks, which rebuilds the digest from the configured secret. The functions keep no state of
 * their own.
 */
#include "backend/login_common.h"

#include <cctype>
#include <charconv>

#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/crypto/utf16.h"

namespace fpsclient::backend {

std::string FormRequest::Field(const char* name) const {
  // When a name was sent twice, find may return either entry, so callers must not count on a
  // particular one.
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

std::string RequestHash(std::string_view x, std::string_view secret) {
  // One "?" per character outside ASCII. A character past the 16-bit range arrives as a pair of
  // units; its second half (a low surrogate, never alone after the conversion) adds nothing.
  std::string ascii;
  for (char16_t unit : crypto::Utf8ToUtf16(std::string(x) + std::string(secret))) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
    ascii.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return crypto::ToHex(crypto::Md5(ascii));
}

bool HashChecks(const Context& context, const FormRequest& request, std::string_view x) {
  std::string given = request.Field("hash");
  for (char& c : given)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return crypto::ConstantTimeEqual(given, RequestHash(x, context.options.loginSecretKey));
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  // from_chars accepts a leading minus but no plus, so a plus is dropped first: " +42 " gives 42.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text such as "12x"; "2147483648" fails through ec as out of
  // range.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool IsValidName(std::string_view name) {
  // The limit counts UTF-8 bytes, not characters.
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '|' || c == '/') return false;
  }
  return true;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      // A space, 0x20, splits into 2 and 0 and becomes %20.
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

}  // namespace fpsclient::backend
