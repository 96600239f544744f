#include "account/md5_sum.h"

#include <algorithm>
#include <cctype>

#include "platform/crypto/crypto.h"
#include "platform/crypto/utf16.h"

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// One "?" per character: a character beyond the 16-bit range is a surrogate pair in UTF-16.
std::string ToAscii(std::string_view text) {
  std::u16string units = crypto::Utf8ToUtf16(text);
  std::string ascii;
  ascii.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char16_t c = units[i];
    if (c < 0x80) {
      ascii.push_back(static_cast<char>(c));
      continue;
    }
    if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ++i;
    ascii.push_back('?');
  }
  return ascii;
}

}  // namespace

std::string Md5Sum(std::string_view text) {
  return crypto::ToHex(crypto::Md5(ToAscii(text)), /*upper=*/true);
}

std::string RequestHash(std::string_view x, std::string_view secretKey) {
  std::string hash = Md5Sum(std::string(x) + std::string(secretKey));
  std::transform(hash.begin(), hash.end(), hash.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return hash;
}
