/*
 * Reduces text to ASCII, hashes it with MD5 and writes the digest as hexadecimal digits.
 * RequestHash goes through Md5Sum, so both share that reduction.
 */
#include "fpsclient/account/md5_sum.h"

#include <algorithm>
#include <cctype>

#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/crypto/utf16.h"

namespace fpsclient {

namespace {

// One "?" per character outside ASCII, however many bytes or UTF-16 units it takes.
std::string ToAscii(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  crypto::ForEachCodePoint(
      text, [&ascii](char32_t c) { ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?'); });
  return ascii;
}

}  // namespace

std::string Md5Sum(std::string_view text) {
  return crypto::ToHex(crypto::Md5(ToAscii(text)), /*upper=*/true);
}

std::string RequestHash(std::string_view x, std::string_view secretKey) {
  // The key is joined before the reduction to ASCII, so its own characters outside ASCII become
  // "?" too.
  std::string hash = Md5Sum(std::string(x) + std::string(secretKey));
  // Md5Sum gives upper-case digits, so only A to F change here.
  std::transform(hash.begin(), hash.end(), hash.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return hash;
}

}  // namespace fpsclient
