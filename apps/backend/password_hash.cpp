/*
 * Makes password hashes for storage and checks passwords against them. VerifyPassword takes the
 * iteration count, the salt and the hash length from the stored text, so the constants here shape
 * new hashes only.
 */
#include "backend/password_hash.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient::backend {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = text.find(separator);
    // Without a separator, at is npos and substr takes the rest. Empty parts are kept: "a$$b"
    // gives three.
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

std::string HashPassword(std::string_view password) {
  auto salt = crypto::RandomBytes(kSaltBytes);
  // Never store a hash without its salt; the handler answers this as a server failure.
  if (salt.size() != kSaltBytes) throw std::runtime_error("no random bytes for a password salt");
  auto hash = crypto::Pbkdf2HmacSha256(password, salt, kIterations, kHashBytes);
  // Base64 has no "$" in its alphabet, so splitting this text yields exactly four parts.
  return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" +
         crypto::Base64Encode(salt) + "$" + crypto::Base64Encode(hash);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  auto parts = Split(stored, '$');
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  int iterations = 0;
  auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  // "100000x" fails the end test, and a count of zero or less is refused before the derivation.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1) return false;
  auto salt = crypto::Base64Decode(parts[2]);
  auto expected = crypto::Base64Decode(parts[3]);
  // An empty stored hash must be refused, since a derived hash of zero bytes would match it for
  // every password.
  if (!salt || !expected || expected->empty()) return false;
  auto actual = crypto::Pbkdf2HmacSha256(password, *salt, iterations, expected->size());
  return crypto::ConstantTimeEqual(
      std::string_view(reinterpret_cast<const char*>(actual.data()), actual.size()),
      std::string_view(reinterpret_cast<const char*>(expected->data()), expected->size()));
}

}  // namespace fpsclient::backend
