#pragma once
// Salted password hashes: PBKDF2-HMAC-SHA256 with a random 16-byte salt, stored as
// "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in Base64). The iteration count travels
// with the hash, so raising it later keeps old hashes readable.

#include <string>
#include <string_view>

namespace fpsclient::backend {

std::string HashPassword(std::string_view password);
// Constant-time comparison; false for a stored text of any other form.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace fpsclient::backend
