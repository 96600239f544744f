#include "fpsclient/platform/crypto/credential_cipher.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "fpsclient/platform/crypto/utf16.h"

namespace fpsclient::crypto {
namespace {

constexpr int kIterations = 1000;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 16;
// A process uses one or two secret keys; the bound only stops a stream of changing keys from
// growing the cache without end.
constexpr std::size_t kMaxCachedKeys = 8;

struct DerivedKey {
  crypto::Bytes key;
  crypto::Bytes iv;
};

DerivedKey Derive(std::string_view password, const CredentialCipher::Salt& salt) {
  crypto::Bytes material = crypto::Pbkdf2HmacSha1(password, salt, kIterations, kKeySize + kIvSize);
  if (material.size() != kKeySize + kIvSize) return {};
  return {crypto::Bytes(material.begin(), material.begin() + kKeySize),
          crypto::Bytes(material.begin() + kKeySize, material.end())};
}

DerivedKey CachedDerive(std::string_view password, const CredentialCipher::Salt& salt) {
  // Shared by every game of the process (a key depends only on its password and salt), so locked.
  static std::mutex mutex;
  static std::map<std::pair<std::string, CredentialCipher::Salt>, DerivedKey> cache;
  std::pair<std::string, CredentialCipher::Salt> id(password, salt);
  // Deriving under the lock keeps two threads from doing the same costly work twice.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(id); it != cache.end()) return it->second;
  if (cache.size() >= kMaxCachedKeys) cache.clear();
  return cache.emplace(std::move(id), Derive(password, salt)).first->second;
}

}  // namespace

CredentialCipher::CredentialCipher(std::string_view password, const Salt& salt) {
  DerivedKey derived = CachedDerive(password, salt);
  key = std::move(derived.key);
  iv = std::move(derived.iv);
}

std::optional<CredentialCipher> CredentialCipher::FromBase64Salt(std::string_view password,
                                                                 std::string_view saltBase64) {
  auto bytes = crypto::Base64Decode(saltBase64);
  if (!bytes || bytes->size() != kSaltSize) return std::nullopt;
  Salt salt{};
  std::copy(bytes->begin(), bytes->end(), salt.begin());
  return CredentialCipher(password, salt);
}

std::string CredentialCipher::Encrypt(std::string_view text) const {
  if (text.empty()) return {};
  auto cipher = crypto::Aes256CbcEncrypt(key, iv, crypto::EncodeUtf16Le(text));
  return cipher ? crypto::Base64Encode(*cipher) : std::string();
}

std::string CredentialCipher::Decrypt(std::string_view text) const {
  if (text.empty()) return {};
  std::string base64(text);
  std::replace(base64.begin(), base64.end(), ' ', '+');
  auto cipher = crypto::Base64Decode(base64);
  if (!cipher) return {};
  auto plain = crypto::Aes256CbcDecrypt(key, iv, *cipher);
  if (!plain) return {};
  return crypto::DecodeUtf16LeStrict(*plain).value_or(std::string());
}

}  // namespace fpsclient::crypto
