// Decrypt must take any text without crashing, and whatever it accepts must be exactly what
// Encrypt writes for the text it gives back (with spaces read as "+").

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fpsclient/platform/crypto/credential_cipher.h"

namespace fpsclient {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const crypto::CredentialCipher cipher("fuzz-secret-key",
                                               {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string plain = cipher.Decrypt(text);
  if (plain.empty()) return 0;
  std::string canonical = text;
  std::replace(canonical.begin(), canonical.end(), ' ', '+');
  if (cipher.Encrypt(plain) != canonical) std::abort();
  return 0;
}

}  // namespace fpsclient
