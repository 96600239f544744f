// The credential cipher with its key cache against a fresh key derivation on every call. Callers
// build a cipher for each call, so both figures include building one; the cached call must cost
// at least 100 times less.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "fpsclient/platform/crypto/credential_cipher.h"

namespace fpsclient {

namespace {

using crypto::CredentialCipher;

const std::string kPassword = "bench-secret-key";
const CredentialCipher::Salt kSalt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3};
const std::string kCredentials = "player_one:c0rrect-h0rse";

// A salt never used before, so the cache cannot answer.
CredentialCipher::Salt FreshSalt() {
  static std::uint64_t counter = 0;
  ++counter;
  CredentialCipher::Salt salt = kSalt;
  for (int i = 0; i < 8; ++i)
    salt[i] = static_cast<std::uint8_t>(counter >> (8 * i));
  return salt;
}

void BM_EncryptCached(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CredentialCipher(kPassword, kSalt).Encrypt(kCredentials));
  }
}
BENCHMARK(BM_EncryptCached);

void BM_EncryptFreshDerivation(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CredentialCipher(kPassword, FreshSalt()).Encrypt(kCredentials));
  }
}
BENCHMARK(BM_EncryptFreshDerivation);

void BM_DecryptCached(benchmark::State& state) {
  const std::string stored = CredentialCipher(kPassword, kSalt).Encrypt(kCredentials);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CredentialCipher(kPassword, kSalt).Decrypt(stored));
  }
}
BENCHMARK(BM_DecryptCached);

// With a fresh salt the key differs, so the padding check usually refuses the text; the cost is
// dominated by the derivation either way.
void BM_DecryptFreshDerivation(benchmark::State& state) {
  const std::string stored = CredentialCipher(kPassword, kSalt).Encrypt(kCredentials);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CredentialCipher(kPassword, FreshSalt()).Decrypt(stored));
  }
}
BENCHMARK(BM_DecryptFreshDerivation);

}  // namespace

}  // namespace fpsclient
