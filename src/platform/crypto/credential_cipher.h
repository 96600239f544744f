#pragma once
// The cipher of the remembered sign-in kept in stored settings. The login server's secret key and
// the installation's salt give, through PBKDF2-HMAC-SHA1 with 1000 iterations, an AES-256 key and
// a CBC initialization vector; a text is stored as the Base64 of the AES cipher of its UTF-16LE
// bytes. The same text always gives the same result under the same key and salt.
//
// Key derivation is the costly step, so derived keys are kept in a small process-wide cache keyed
// by password and salt: building a cipher for every call is cheap. Safe to use from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient::crypto {

class CredentialCipher {
 public:
  static constexpr std::size_t kSaltSize = 13;
  using Salt = std::array<std::uint8_t, kSaltSize>;

  // password: the secret key as text; its UTF-8 bytes feed the derivation.
  CredentialCipher(std::string_view password, const Salt& salt);
  // The salt as the deployment settings hold it, Base64 of 13 bytes; nullopt for anything else.
  static std::optional<CredentialCipher> FromBase64Salt(std::string_view password,
                                                        std::string_view saltBase64);

  // Empty text gives empty text (not the cipher of zero bytes).
  std::string Encrypt(std::string_view text) const;
  // Spaces count as "+" (a Base64 text that went through URL decoding). Text that is not Base64,
  // does not decrypt under this key and salt, or does not decrypt to well-formed UTF-16LE gives
  // the empty text, which callers already read as "nothing remembered".
  std::string Decrypt(std::string_view text) const;

 private:
  Bytes key;  // empty only if the derivation failed; every call then gives empty text
  Bytes iv;
};

}  // namespace fpsclient::crypto
