#pragma once
// Thin wrappers over OpenSSL for the primitives the game relies on. Nothing here is hand-rolled.
// All functions are thread-safe and never throw; failures are values.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fpsclient::crypto {

using Bytes = std::vector<std::uint8_t>;

// MD5 (RFC 1321) of raw bytes.
std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 16> Md5(std::string_view data);

// Lower- or upper-case hexadecimal text of bytes.
std::string ToHex(std::span<const std::uint8_t> data, bool upper = false);

// PBKDF2 with HMAC-SHA1 (RFC 2898 / RFC 6070) and with HMAC-SHA256 (for server-side password
// hashes). Empty when iterations < 1.
Bytes Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                     std::size_t length);
Bytes Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                       int iterations, std::size_t length);

// AES-256-CBC with PKCS#7 padding. key is 32 bytes, iv 16 bytes; nullopt on a wrong key or iv
// length, or (decrypt) on a cipher text whose padding does not check.
std::optional<Bytes> Aes256CbcEncrypt(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> plain);
std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher);

// Standard Base64 ("+", "/", "=" padding, no line breaks). Decoding is strict: nullopt for any
// character outside the alphabet (white space included), wrong padding, unused bits of the last
// character that are not zero, or a length that is not a multiple of four.
std::string Base64Encode(std::span<const std::uint8_t> data);
std::optional<Bytes> Base64Decode(std::string_view text);

// Cryptographically secure random bytes (empty if the generator fails) and a uniform index below
// bound (bound > 0; 0 for a bound of 0 or 1).
Bytes RandomBytes(std::size_t count);
std::uint32_t RandomIndex(std::uint32_t bound);

// Constant-time comparison, for checking hashes and keys.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace fpsclient::crypto
