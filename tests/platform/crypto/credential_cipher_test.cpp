/*
 * Checks CredentialCipher against ciphers stored in a JSON file and against its own output under a
 * fixed salt. The fixture reloads the vectors before each of its tests, and CipherFor turns one
 * vector into the object under test. The test of undecryptable input goes below the class and
 * builds ciphers straight from PBKDF2 and AES, so it has to derive the key the way the class does.
 */
#include "fpsclient/platform/crypto/credential_cipher.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient {

namespace {

using crypto::CredentialCipher;

// Written once by tests/data/make_cipher_vectors.py with an independent implementation.
struct Vector {
  std::string password;
  std::string salt;  // Base64
  std::string plain;
  std::string cipher;
};

// Parsing runs with exceptions off, so a missing or malformed file gives an empty list, which
// SetUp then reports. A well-formed document that lacks a key still throws from at().
std::vector<Vector> LoadVectors() {
  std::ifstream in(FPS_TEST_DATA_DIR "/cipher_vectors.json");
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  std::vector<Vector> vectors;
  if (doc.is_discarded()) return vectors;
  for (const auto& v : doc.at("vectors")) {
    vectors.push_back({v.at("password"), v.at("salt"), v.at("plain"), v.at("cipher")});
  }
  return vectors;
}

// A function that returns a value cannot use ASSERT, so a refused salt is recorded as a failure
// and a fallback cipher lets the test run on.
CredentialCipher CipherFor(const Vector& v) {
  auto cipher = CredentialCipher::FromBase64Salt(v.password, v.salt);
  EXPECT_TRUE(cipher) << "salt " << v.salt;
  return cipher.value_or(CredentialCipher(v.password, {}));
}

class CredentialCipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vectors = LoadVectors();
    // A fatal failure here keeps the test body from running, so tests may use vectors[0] and
    // vectors.back() unchecked. Two are needed because one test takes the last as a different key.
    ASSERT_GE(vectors.size(), 2u) << "no vectors in " FPS_TEST_DATA_DIR "/cipher_vectors.json";
  }
  std::vector<Vector> vectors;
};

TEST_F(CredentialCipherTest, EncryptsEachTextExactlyAsTheIndependentImplementationDoes) {
  for (const Vector& v : vectors) {
    EXPECT_EQ(CipherFor(v).Encrypt(v.plain), v.cipher) << "plain \"" << v.plain << "\"";
  }
}

TEST_F(CredentialCipherTest, DecryptsTheIndependentImplementationsCiphers) {
  for (const Vector& v : vectors) {
    EXPECT_EQ(CipherFor(v).Decrypt(v.cipher), v.plain) << "cipher " << v.cipher;
  }
}

TEST_F(CredentialCipherTest, StillDecryptsWhenPlusSignsHaveBecomeSpaces) {
  int withPlus = 0;
  for (const Vector& v : vectors) {
    if (v.cipher.find('+') == std::string::npos) continue;
    ++withPlus;
    std::string spaced = v.cipher;
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    EXPECT_EQ(CipherFor(v).Decrypt(spaced), v.plain) << "cipher " << spaced;
  }
  // Vectors without a plus sign are skipped above, so this keeps the test from passing without
  // having tried one.
  EXPECT_GT(withPlus, 0);
}

// Padded CBC would turn zero bytes into a 16-byte block, so the empty text has to be handled
// apart.
TEST_F(CredentialCipherTest, KeepsTheEmptyTextEmptyBothWays) {
  const CredentialCipher cipher = CipherFor(vectors[0]);
  EXPECT_EQ(cipher.Encrypt(""), "");
  EXPECT_EQ(cipher.Decrypt(""), "");
}

TEST_F(CredentialCipherTest, GivesTheEmptyTextForAnythingThatDoesNotDecrypt) {
  const Vector& v = vectors[0];
  const CredentialCipher cipher = CipherFor(v);
  auto salt = crypto::Base64Decode(v.salt);
  ASSERT_TRUE(salt);
  // One derivation of 48 bytes supplies both parts: bytes 0 to 31 are the key and 32 to 47 the IV.
  // The spans point into material, which must outlive them.
  const crypto::Bytes material = crypto::Pbkdf2HmacSha1(v.password, *salt, 1000, 48);
  const std::span<const std::uint8_t> key(material.data(), 32), iv(material.data() + 32, 16);
  // Well-padded ciphers under the right key whose plain bytes are not UTF-16LE text.
  auto cipherOf = [&](crypto::Bytes plain) {
    return crypto::Base64Encode(crypto::Aes256CbcEncrypt(key, iv, plain).value());
  };
  // The longest cipher is used so that blocks remain once 16 bytes are dropped. A one-block cipher
  // would shrink to the empty text, which gives "" anyway.
  const Vector& longest = *std::max_element(
      vectors.begin(), vectors.end(),
      [](const Vector& a, const Vector& b) { return a.cipher.size() < b.cipher.size(); });
  auto longCipher = crypto::Base64Decode(longest.cipher).value();
  longCipher.resize(longCipher.size() - 16);

  struct Case {
    const char* name;
    std::string text;
    // The braced initialisation keeps the temporary from CipherFor(longest) alive as long as the
    // array. A constructor in Case would end that.
    const CredentialCipher& cipher;
  };
  const CredentialCipher otherKey = CipherFor(vectors.back());
  ASSERT_NE(vectors.back().password, v.password);
  // The cut-off case needs an equals sign in the first cipher: 16 bytes encode with two and 32
  // with one, but 48 with none, and then substr would keep the whole valid text.
  const Case cases[] = {
      {"not Base64", "not base64!", cipher},
      {"Base64 with a line break", v.cipher + "\n", cipher},
      {"Base64 with its padding cut off", v.cipher.substr(0, v.cipher.find('=')), cipher},
      {"not a whole block", "QUJD", cipher},
      {"a cipher without its last block", crypto::Base64Encode(longCipher), CipherFor(longest)},
      {"another key's cipher", v.cipher, otherKey},
      {"an odd number of plain bytes", cipherOf({0x41}), cipher},
      {"an unpaired surrogate", cipherOf({0x41, 0x00, 0x3c, 0xd8}), cipher},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.cipher.Decrypt(c.text), "") << c.name;
}

TEST(CredentialCipher, GivesBackEveryTextAndTheSameCipherEachTime) {
  const CredentialCipher::Salt salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const CredentialCipher cipher("round-trip-key", salt);
  // The 1000 letters become 2000 bytes of UTF-16LE, exactly 125 blocks, so padding adds a whole
  // block.
  const std::string texts[] = {"x", "user:pass", "user:p\xc3\xa4ss \xf0\x9f\x8e\xae",
                               std::string(1000, 'z')};
  for (const std::string& text : texts) {
    const std::string encrypted = cipher.Encrypt(text);
    EXPECT_EQ(cipher.Decrypt(encrypted), text) << "text \"" << text << "\"";
    EXPECT_EQ(CredentialCipher("round-trip-key", salt).Encrypt(text), encrypted)
        << "text \"" << text << "\"";
  }
  CredentialCipher::Salt otherSalt = salt;
  // Changing the thirteenth byte shows that the salt counts up to its end.
  otherSalt[12] = 14;
  EXPECT_NE(CredentialCipher("round-trip-key", otherSalt).Encrypt("user:pass"),
            cipher.Encrypt("user:pass"));
}

TEST(CredentialCipher, TakesTheSaltAsBase64OfExactlyThirteenBytes) {
  const CredentialCipher::Salt salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  auto fromBase64 = CredentialCipher::FromBase64Salt("key", crypto::Base64Encode(salt));
  ASSERT_TRUE(fromBase64);
  EXPECT_EQ(fromBase64->Encrypt("user:pass"), CredentialCipher("key", salt).Encrypt("user:pass"));

  // The last entry is the valid salt above without its two padding characters, so it fails for its
  // form and not its length.
  const std::string refused[] = {crypto::Base64Encode(crypto::Bytes(12, 1)),
                                 crypto::Base64Encode(crypto::Bytes(14, 1)), "",
                                 "AQIDBAUGBwgJCgsMDQ"};
  for (const std::string& text : refused) {
    EXPECT_FALSE(CredentialCipher::FromBase64Salt("key", text)) << "salt \"" << text << "\"";
  }
}

TEST_F(CredentialCipherTest, GivesTheSameResultsWhenUsedFromManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vectors are only read, so no lock is needed.
  // The counts are read after every join.
  std::vector<int> mismatches(8, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([this, t, &mismatches] {
      for (int round = 0; round < 20; ++round) {
        const Vector& v = vectors[(t + round) % vectors.size()];
        auto cipher = CredentialCipher::FromBase64Salt(v.password, v.salt);
        if (!cipher || cipher->Encrypt(v.plain) != v.cipher) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t t = 0; t < mismatches.size(); ++t)
    EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace

}  // namespace fpsclient
