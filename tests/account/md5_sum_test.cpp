#include "fpsclient/account/md5_sum.h"

#include <gtest/gtest.h>

namespace fpsclient {

namespace {

struct Case {
  const char* text;
  const char* digest;
};

TEST(Md5SumTest, GivesTheRfc1321DigestsInUpperCase) {
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Md5Sum(c.text), c.digest) << "text \"" << c.text << "\"";
}

TEST(Md5SumTest, EachCharacterOutsideAsciiCountsAsOneQuestionMark) {
  const std::pair<const char*, const char*> cases[] = {
      {"j\xC3\xBCrgen", "j?rgen"},          // two bytes in UTF-8
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "??"},   // three bytes each
      {"gamer\xF0\x9F\x8E\xAE", "gamer?"},  // beyond 16 bits: a surrogate pair, one character
      {"caf\xC3\xA9:\xC3\xA9t\xC3\xA9", "caf?:?t?"},
      {"a\xFFz", "a?z"},      // a byte that is not UTF-8 is one character
      {"a\xE2\x82z", "a?z"},  // and so is a cut-off sequence
  };
  for (const auto& [text, ascii] : cases) {
    EXPECT_EQ(Md5Sum(text), Md5Sum(ascii)) << "text \"" << text << "\"";
  }
}

// Digests computed independently (Python's hashlib) over the text followed by the key.
TEST(RequestHashTest, IsTheLowerCaseDigestOfTheTextFollowedByTheKey) {
  EXPECT_EQ(RequestHash("1", "secret"), "b36c525848fee03529b338fa096a10e1");
  EXPECT_EQ(RequestHash("player", "1k"), "bb96d0087bcddcb9db2a59337a2c9b60");
}

}  // namespace

}  // namespace fpsclient
