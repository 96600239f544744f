/*
 * Compares MD5, PBKDF2, AES-256-CBC and Base64 with known results, and checks properties such as
 * length, range and round trips where one fixed answer is not enough. FromHex and FromText turn
 * readable literals into byte buffers. The AES tests share one key, IV, plain text and cipher and
 * vary one of them at a time. Refusal shows as an empty optional from AES and Base64 decoding, but
 * as an empty buffer from PBKDF2.
 */
#include "fpsclient/platform/crypto/crypto.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fpsclient {

namespace {

// Reads two digits at a time, so "0fa5" gives 0x0f and 0xa5. An odd last digit is dropped, and a
// pair that does not start with a hexadecimal digit makes stoi throw.
crypto::Bytes FromHex(std::string_view hex) {
  crypto::Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Copies by the length of the view, so a NUL inside the text is kept, as the salt "sa\0lt" needs.
crypto::Bytes FromText(std::string_view text) {
  return crypto::Bytes(text.begin(), text.end());
}

TEST(Md5, DigestsMatchTheReferenceTestSuite) {
  struct Case {
    std::string input;
    std::string digest;
  };
  // The two longest inputs reach a second 64-byte block: 62 characters leave no room for the
  // marker byte and the 8-byte length, and 80 are longer than a block themselves.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crypto::ToHex(crypto::Md5(c.input)), c.digest) << "input: \"" << c.input << "\"";
    // The same input goes in once as text and once as bytes, and both must give one digest.
    EXPECT_EQ(crypto::ToHex(crypto::Md5(FromText(c.input))), c.digest)
        << "bytes of: \"" << c.input << "\"";
  }
}

TEST(Hex, WritesEachByteAsTwoDigitsInTheAskedCase) {
  // 0x00 and 0x0f show that leading zeros are kept, without which the digits could not be split
  // back into bytes.
  const crypto::Bytes bytes = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(crypto::ToHex(bytes), "000fa5ff");
  EXPECT_EQ(crypto::ToHex(bytes, true), "000FA5FF");
  EXPECT_EQ(crypto::ToHex({}), "");
}

struct Pbkdf2Case {
  std::string password;
  std::string salt;
  int iterations;
  std::string key;
};

// The expected key also sets the length asked for: 40 digits ask for 20 bytes.
void ExpectPbkdf2Sha1(const Pbkdf2Case& c) {
  const crypto::Bytes expected = FromHex(c.key);
  EXPECT_EQ(crypto::ToHex(crypto::Pbkdf2HmacSha1(c.password, FromText(c.salt), c.iterations,
                                                 expected.size())),
            c.key)
      << "password \"" << c.password << "\", salt \"" << c.salt << "\", " << c.iterations
      << " iterations";
}

TEST(Pbkdf2HmacSha1, DerivesTheReferenceKeys) {
  using namespace std::string_literals;
  // SHA-1 yields 20 bytes per block, so the 25-byte key needs a second block cut to 5 bytes, and
  // the 16-byte key cuts the first. The s suffix keeps the text after the NUL; a plain literal
  // would end at "pass".
  const Pbkdf2Case cases[] = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {"pass\0word"s, "sa\0lt"s, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Pbkdf2Case& c : cases)
    ExpectPbkdf2Sha1(c);
}

// Takes several seconds; run with --gtest_also_run_disabled_tests.
TEST(Pbkdf2HmacSha1, DISABLED_DerivesTheReferenceKeyAfterSixteenMillionIterations) {
  ExpectPbkdf2Sha1({"password", "salt", 16777216, "ee8b5fbd5898576167fd25b99fd19a2286c8d528"});
}

TEST(Pbkdf2HmacSha256, DerivesTheReferenceKeys) {
  EXPECT_EQ(crypto::ToHex(crypto::Pbkdf2HmacSha256("password", FromText("salt"), 1, 32)),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  EXPECT_EQ(crypto::ToHex(crypto::Pbkdf2HmacSha256("password", FromText("salt"), 4096, 32)),
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

// The return type has no separate error state, so callers must check for an empty key before using
// it.
TEST(Pbkdf2, GivesNoKeyForFewerThanOneIteration) {
  EXPECT_TRUE(crypto::Pbkdf2HmacSha1("password", FromText("salt"), 0, 20).empty());
  EXPECT_TRUE(crypto::Pbkdf2HmacSha256("password", FromText("salt"), -1, 32).empty());
}

// SP 800-38A, F.2.5 (CBC-AES256.Encrypt).
const crypto::Bytes kNistKey =
    FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const crypto::Bytes kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");
// Four whole blocks, 64 bytes in all. The cipher below has the same length because it carries no
// padding block.
const crypto::Bytes kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const crypto::Bytes kNistCipher = FromHex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

TEST(Aes256Cbc, EncryptsTheReferenceBlocksAndAppendsOnePaddingBlock) {
  auto cipher = crypto::Aes256CbcEncrypt(kNistKey, kNistIv, kNistPlain);
  ASSERT_TRUE(cipher);
  // Text that already fills its blocks still gains a full block of padding, so 64 bytes become 80.
  // Otherwise the reader could not tell padding from data.
  ASSERT_EQ(cipher->size(), kNistPlain.size() + 16);
  EXPECT_EQ(crypto::Bytes(cipher->begin(), cipher->begin() + 64), kNistCipher);

  auto plain = crypto::Aes256CbcDecrypt(kNistKey, kNistIv, *cipher);
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, kNistPlain);
}

// The last plain byte happens to be 0x10, which claims sixteen bytes of padding, but the byte
// before it is 0x37. Looking at the last byte alone would accept this cipher and drop a block of
// real data.
TEST(Aes256Cbc, RefusesTheReferenceCipherBecauseItCarriesNoPadding) {
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, kNistIv, kNistCipher));
}

TEST(Aes256Cbc, PadsEveryLengthToTheNextWholeBlockAndBack) {
  // Up to 48 covers lengths just below, at and just above a block boundary: 15 bytes give 16, 16
  // give 32 and 48 give 64.
  for (std::size_t n = 0; n <= 48; ++n) {
    crypto::Bytes plain(n);
    for (std::size_t i = 0; i < n; ++i)
      plain[i] = static_cast<std::uint8_t>(i * 7 + 1);
    auto cipher = crypto::Aes256CbcEncrypt(kNistKey, kNistIv, plain);
    ASSERT_TRUE(cipher) << "length " << n;
    EXPECT_EQ(cipher->size(), (n / 16 + 1) * 16) << "length " << n;
    auto back = crypto::Aes256CbcDecrypt(kNistKey, kNistIv, *cipher);
    ASSERT_TRUE(back) << "length " << n;
    EXPECT_EQ(*back, plain) << "length " << n;
  }
}

TEST(Aes256Cbc, RefusesEveryWrongPadding) {
  // The cipher of zero bytes is one block of sixteen 0x10 bytes. Changing the last IV byte changes
  // the last decrypted byte by the same bits, which sets the padding to any value wanted.
  auto cipher = crypto::Aes256CbcEncrypt(kNistKey, kNistIv, {});
  ASSERT_TRUE(cipher);
  struct Case {
    std::uint8_t lastByte;
    bool accepted;
  };
  // 0x01 is valid because one byte of padding needs only itself. 0x02 and 0x0f fail because the
  // bytes before are 0x10, 0x00 claims no padding, and 0x11 and above claim more than a block.
  const Case cases[] = {{0x10, true},  {0x01, true},  {0x00, false}, {0x02, false},
                        {0x0f, false}, {0x11, false}, {0x80, false}, {0xff, false}};
  for (const Case& c : cases) {
    crypto::Bytes iv = kNistIv;
    // The last byte decrypts to 0x10 under the unchanged IV, so to get 0x01 the IV byte is changed
    // by 0x10 ^ 0x01, which is 0x11.
    iv.back() ^= 0x10 ^ c.lastByte;
    auto plain = crypto::Aes256CbcDecrypt(kNistKey, iv, *cipher);
    EXPECT_EQ(plain.has_value(), c.accepted) << "last byte 0x" << std::hex << int{c.lastByte};
  }
  crypto::Bytes iv = kNistIv;
  iv.back() ^= 0x10 ^ 0x01;
  // With one byte taken as padding, the other fifteen 0x10 bytes come back as data.
  EXPECT_EQ(crypto::Aes256CbcDecrypt(kNistKey, iv, *cipher), crypto::Bytes(15, 0x10));
}

TEST(Aes256Cbc, RefusesWrongKeyIvAndCipherLengths) {
  const crypto::Bytes shortKey(31), shortIv(15);
  EXPECT_FALSE(crypto::Aes256CbcEncrypt(shortKey, kNistIv, kNistPlain));
  EXPECT_FALSE(crypto::Aes256CbcEncrypt(kNistKey, shortIv, kNistPlain));
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(shortKey, kNistIv, kNistCipher));
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, shortIv, kNistCipher));
  // Even the empty plain text encrypts to one block, so a cipher of zero bytes cannot be genuine.
  // Nor can one of 63 bytes, which ends inside a block.
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, kNistIv, {}));
  EXPECT_FALSE(crypto::Aes256CbcDecrypt(kNistKey, kNistIv,
                                        crypto::Bytes(kNistCipher.begin(), kNistCipher.end() - 1)));
}

TEST(Base64, EncodesAndDecodesTheReferenceVectors) {
  // The lengths run through all three remainders. For "f", 0x66 splits into 011001 and 10 filled
  // up with zeros, which are 25 and 32, or "Zg", and two padding characters complete the four.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(crypto::Base64Encode(FromText(plain)), encoded) << "plain \"" << plain << "\"";
    // An empty optional never equals a buffer, so "" has to decode successfully to zero bytes.
    EXPECT_EQ(crypto::Base64Decode(encoded), FromText(plain)) << "encoded \"" << encoded << "\"";
  }
}

TEST(Base64, RoundTripsEveryByteValueWithTheStandardAlphabet) {
  crypto::Bytes all(256);
  for (int i = 0; i < 256; ++i)
    all[i] = static_cast<std::uint8_t>(i);
  const std::string encoded = crypto::Base64Encode(all);
  EXPECT_NE(encoded.find('+'), std::string::npos);
  EXPECT_NE(encoded.find('/'), std::string::npos);
  // The 256 bytes make 344 characters, long enough that an encoder which wraps its lines would
  // show a break.
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(crypto::Base64Decode(encoded), all);
}

// Each byte string has one accepted spelling. In "Zh==" the h is 33, binary 100001, whose low four
// bits belong to no byte; ignoring them would give "f", the same as "Zg==".
TEST(Base64, RefusesAnythingButTheOneCanonicalEncoding) {
  const std::string refused[] = {
      "Zg",                     // padding left out
      "Zg=",                    // length not a multiple of four
      "Zm9vY",                  // same
      "Zg==Zg==",               // padding in the middle
      "Z===",                   // three padding characters
      "====",                   // padding only
      "Zg=a",                   // data after padding
      "Zh==",                   // unused bits set
      "Zm9=",                   // unused bits set
      "Zm9v\n",                 // line break
      " Zm9v",                  // leading space
      "Zm9v YmFy",              // inner space
      "Zm-v",                   // URL-safe alphabet
      "Zm_v",                   // URL-safe alphabet
      std::string("Zm\0v", 4),  // NUL
      "Zm\xc3\xa9",             // non-ASCII
  };
  for (const std::string& text : refused) {
    EXPECT_FALSE(crypto::Base64Decode(text)) << "text \"" << text << "\"";
  }
}

TEST(ConstantTimeEqual, IsTrueOnlyForTheSameBytes) {
  EXPECT_TRUE(crypto::ConstantTimeEqual("", ""));
  EXPECT_TRUE(crypto::ConstantTimeEqual("abc123", "abc123"));
  EXPECT_FALSE(crypto::ConstantTimeEqual("abc123", "abc124"));
  // A shared beginning is not enough: the lengths have to match too.
  EXPECT_FALSE(crypto::ConstantTimeEqual("abc", "abc123"));
  EXPECT_FALSE(crypto::ConstantTimeEqual("", "a"));
}

TEST(RandomBytes, GivesTheAskedNumberOfBytesThatDifferEachCall) {
  EXPECT_TRUE(crypto::RandomBytes(0).empty());
  const crypto::Bytes a = crypto::RandomBytes(32), b = crypto::RandomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two honest draws of 32 bytes coincide with a chance of 1 in 2^256, so this does not fail by
  // luck.
  EXPECT_NE(a, b);
}

TEST(RandomIndex, StaysBelowTheBoundAndReachesEveryValue) {
  std::set<std::uint32_t> seen;
  // Each of the 62 values is expected about 322 times, so a missing one points to the function and
  // not to chance.
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t index = crypto::RandomIndex(62);
    ASSERT_LT(index, 62u);
    seen.insert(index);
  }
  EXPECT_EQ(seen.size(), 62u);
  EXPECT_EQ(crypto::RandomIndex(1), 0u);
  // No index lies below zero, so 0 here is not a usable position; callers must rule out an empty
  // range first.
  EXPECT_EQ(crypto::RandomIndex(0), 0u);
}

}  // namespace

}  // namespace fpsclient
