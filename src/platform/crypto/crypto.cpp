#include "fpsclient/platform/crypto/crypto.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace fpsclient::crypto {
namespace {

constexpr std::size_t kAesKeySize = 32;
constexpr std::size_t kAesBlockSize = 16;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Bytes Pbkdf2(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
             std::size_t length, const EVP_MD* md) {
  if (iterations < 1 || length > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      password.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      salt.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  Bytes out(length);
  if (length == 0) return out;
  // OpenSSL wants non-null pointers even for empty inputs.
  static const unsigned char kEmpty = 0;
  const char* pass = password.empty() ? reinterpret_cast<const char*>(&kEmpty) : password.data();
  const unsigned char* saltData = salt.empty() ? &kEmpty : salt.data();
  if (PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), saltData,
                        static_cast<int>(salt.size()), iterations, md, static_cast<int>(length),
                        out.data()) != 1) {
    return {};
  }
  return out;
}

std::optional<Bytes> Aes256Cbc(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                               std::span<const std::uint8_t> in, bool encrypt) {
  if (key.size() != kAesKeySize || iv.size() != kAesBlockSize) return std::nullopt;
  // EVP_CipherUpdate takes an int length.
  if (in.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kAesBlockSize) {
    return std::nullopt;
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                                encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  Bytes out(in.size() + kAesBlockSize);
  int written = 0;
  if (!in.empty() && EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(),
                                      static_cast<int>(in.size())) != 1) {
    return std::nullopt;
  }
  int last = 0;
  // For decryption this is where a padding that does not check is refused.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
  return out;
}

// Value of a Base64 alphabet character, or -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// EVP_DecodeBlock skips white space and does not look at where "=" stands, so the text is checked
// here first: alphabet only, whole quads, at most two "=" and only at the end, and zero bits in
// the unused part of the last character (the one encoding of each byte string).
bool IsCanonicalBase64(std::string_view text, std::size_t* padding) {
  if (text.size() % 4 != 0) return false;
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=')
    ++pad;
  for (std::size_t i = 0; i + pad < text.size(); ++i) {
    if (Base64Value(text[i]) < 0) return false;
  }
  if (pad > 0) {
    int lastValue = Base64Value(text[text.size() - 1 - pad]);
    int unusedBits = pad == 1 ? 0x03 : 0x0f;
    if ((lastValue & unusedBits) != 0) return false;
  }
  *padding = pad;
  return true;
}

}  // namespace

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 16> digest{};
  unsigned int size = 0;
  static const unsigned char kEmpty = 0;
  // MD5 cannot fail on a valid digest type; a failure would leave the zero digest.
  EVP_Digest(data.empty() ? &kEmpty : data.data(), data.size(), digest.data(), &size, EVP_md5(),
             nullptr);
  return digest;
}

std::array<std::uint8_t, 16> Md5(std::string_view data) {
  return Md5(AsBytes(data));
}

std::string ToHex(std::span<const std::uint8_t> data, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t b : data) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0f]);
  }
  return out;
}

Bytes Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                     std::size_t length) {
  return Pbkdf2(password, salt, iterations, length, EVP_sha1());
}

Bytes Pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt,
                       int iterations, std::size_t length) {
  return Pbkdf2(password, salt, iterations, length, EVP_sha256());
}

std::optional<Bytes> Aes256CbcEncrypt(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> plain) {
  return Aes256Cbc(key, iv, plain, true);
}

std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher) {
  if (cipher.empty() || cipher.size() % kAesBlockSize != 0) return std::nullopt;
  return Aes256Cbc(key, iv, cipher, false);
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
  std::string out;
  // EVP_EncodeBlock takes an int length; split long inputs on a multiple of three bytes.
  constexpr std::size_t kChunk = 3 * 1024 * 1024;
  out.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t offset = 0; offset < data.size(); offset += kChunk) {
    std::size_t n = std::min(kChunk, data.size() - offset);
    std::string part((n + 2) / 3 * 4 + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(part.data()),
                                  data.data() + offset, static_cast<int>(n));
    part.resize(static_cast<std::size_t>(written));
    out += part;
  }
  return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  std::size_t padding = 0;
  if (!IsCanonicalBase64(text, &padding)) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  // Whole quads, so every chunk boundary is a quad boundary.
  constexpr std::size_t kChunk = 4 * 1024 * 1024;
  for (std::size_t offset = 0; offset < text.size(); offset += kChunk) {
    std::size_t n = std::min(kChunk, text.size() - offset);
    std::size_t start = out.size();
    out.resize(start + n / 4 * 3);
    int written = EVP_DecodeBlock(out.data() + start,
                                  reinterpret_cast<const unsigned char*>(text.data() + offset),
                                  static_cast<int>(n));
    if (written < 0) return std::nullopt;
  }
  // EVP_DecodeBlock decodes "=" as zero bits and keeps those bytes.
  out.resize(out.size() - padding);
  return out;
}

Bytes RandomBytes(std::size_t count) {
  Bytes out(count);
  if (count == 0) return out;
  if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
    return {};
  }
  return out;
}

std::uint32_t RandomIndex(std::uint32_t bound) {
  if (bound <= 1) return 0;
  // Draws below the largest multiple of bound are uniform modulo bound.
  const std::uint32_t limit =
      std::numeric_limits<std::uint32_t>::max() - std::numeric_limits<std::uint32_t>::max() % bound;
  for (;;) {
    std::uint32_t value = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
      // No secure randomness left in the process: carrying on would hand out predictable keys.
      std::abort();
    }
    if (value < limit) return value % bound;
  }
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace fpsclient::crypto
