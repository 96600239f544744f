/*
 * Checks the conversions between UTF-8 text, UTF-16 code units and little-endian UTF-16 bytes,
 * together with the single-character functions. Good input must survive the trip both ways. Bad
 * input is either replaced by U+FFFD, with the number of replacements fixed by the tables, or
 * refused by the strict byte decoder. Utf16Length is compared with the converter's real output on
 * good and bad text, so the two must change together.
 */
#include "fpsclient/platform/crypto/utf16.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fpsclient {

namespace {

// Code units as hexadecimal, so a failing case prints readably.
std::string Units(std::u16string_view text) {
  std::string out;
  for (char16_t u : text) {
    // Four digits, a space and the final NUL take 6 of the 8 characters, as a code unit never
    // exceeds FFFF.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(u));
    out += buffer;
  }
  return out;
}

TEST(Utf16, EncodesEveryUtf8LengthIncludingCharactersBeyondTheBasicPlane) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // For the pair, U+1F3AE less 0x10000 is 0xF3AE. Its upper ten bits, 0x3C, are added to 0xD800
  // and its lower ten, 0x3AE, to 0xDC00, which gives D83C DFAE.
  const Case cases[] = {
      {"", u""},
      {"A~", u"A~"},
      {"\xc3\xa9", u"\u00e9"},                    // é, two bytes
      {"\xe2\x82\xac", u"\u20ac"},                // €, three bytes
      {"\xef\xbf\xbf", u"\uffff"},                // last of the basic plane
      {"\xf0\x9f\x8e\xae", u"\xd83c\xdfae"},      // 🎮, a surrogate pair
      {"\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},      // U+10FFFF, the last code point
      {"a\xf0\x90\x80\x80z", u"a\xd800\xdc00z"},  // U+10000, the first pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Units(crypto::Utf8ToUtf16(c.utf8)), Units(c.utf16)) << "utf8 \"" << c.utf8 << "\"";
    EXPECT_EQ(crypto::Utf16ToUtf8(c.utf16), c.utf8) << "units " << Units(c.utf16);
    // The length counts code units and not characters, so a character beyond the basic plane
    // counts as two.
    EXPECT_EQ(crypto::Utf16Length(c.utf8), c.utf16.size()) << "utf8 \"" << c.utf8 << "\"";
  }
}

TEST(Utf16, ReplacesEachBadUtf8SequenceWithOneReplacementCharacter) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  // The count of replacements depends on where a sequence stops being possible. After E0 the byte
  // 80 is not allowed, so E0, 80 and AF are replaced one by one, while E2 82 is a proper beginning
  // and gets a single replacement.
  const Case cases[] = {
      {"lone continuation byte", "a\x80z", u"a\ufffdz"},
      {"byte never used", "\xff", u"\ufffd"},
      {"lead byte beyond U+10FFFF", "a\xf5z", u"a\ufffdz"},
      {"overlong two-byte form", "\xc0\xaf", u"\ufffd\ufffd"},
      {"overlong three-byte form", "\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
      {"encoded surrogate", "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"cut-off three-byte character at the end", "a\xe2\x82", u"a\ufffd"},
      {"cut-off four-byte character at the end", "\xf0\x9f\x8e", u"\ufffd"},
      {"cut-off character before ASCII", "\xe2\x82z", u"\ufffdz"},
      {"cut-off character before another", "\xe2\x82\xc3\xa9", u"\ufffd\u00e9"},
  };
  for (const Case& c : cases) {
    const std::u16string utf16 = crypto::Utf8ToUtf16(c.utf8);
    EXPECT_EQ(Units(utf16), Units(c.utf16)) << c.name;
    EXPECT_EQ(crypto::Utf16Length(c.utf8), c.utf16.size()) << c.name;
  }
}

// The per-character pieces that readers and writers of other formats call: every code point
// written and read back, whether bytes follow it or the text ends with it.
TEST(Utf8, EveryCodePointEncodesAndDecodesBackWithItsLength) {
  // The first code point that fails, if any: one assertion, since there are a million of them.
  std::optional<char32_t> failed;
  int checked = 0;
  std::string text;
  for (char32_t c = 0; c < 0x110000 && !failed; ++c) {
    // The 0x800 surrogate values are not characters and have no valid UTF-8 form.
    if (crypto::IsHighSurrogate(c) || crypto::IsLowSurrogate(c)) continue;
    text.clear();
    crypto::AppendUtf8(text, c);
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // Takes the pointer afresh on each call, because appending to text may move its buffer.
    auto decodesBack = [&] {
      const auto* p = reinterpret_cast<const unsigned char*>(text.data());
      const crypto::Utf8Decoded decoded = crypto::DecodeUtf8(p, p + text.size());
      return decoded.valid && decoded.codePoint == c && decoded.length == length;
    };
    // Has to run before "abc" is appended: here the character ends exactly at the end pointer, so
    // a decoder that wants one more byte fails.
    const bool ends = text.size() == length && decodesBack();
    text += "abc";
    const bool followed = decodesBack();
    // Code points below 0x10000 fit one unit and have no pair to split and join.
    const bool paired = c < 0x10000 || crypto::CombineSurrogates(crypto::HighSurrogateOf(c),
                                                                 crypto::LowSurrogateOf(c)) == c;
    if (!ends || !followed || !paired) failed = c;
    ++checked;
  }
  EXPECT_FALSE(failed) << std::hex << "U+" << static_cast<unsigned>(failed.value_or(0));
  // Shows that the surrogate tests above skipped exactly 0x800 values; if they matched too much,
  // characters would go unchecked unnoticed.
  EXPECT_EQ(checked, 0x110000 - 0x800);
}

// A bad sequence is one replacement for the bytes up to where it went wrong, so a reader steps
// past exactly those.
TEST(Utf8, ABadSequenceTakesItsMaximalSubpart) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;
  };
  // In the last case the length is 3, so the reader goes on at C3 and still finds the é. A length
  // of 4 would swallow its first byte. C0 takes only itself, leaving AF to be replaced on its own.
  const Case cases[] = {
      {"lone continuation byte", "\x80z", 1},
      {"byte never used", "\xffz", 1},
      {"overlong two-byte lead", "\xc0\xaf", 1},
      {"overlong three-byte form", "\xe0\x80\xaf", 1},
      {"encoded surrogate", "\xed\xa0\x80", 1},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 1},
      {"three-byte cut before ASCII", "\xe2\x82z", 2},
      {"three-byte cut by the end", "\xe2\x82", 2},
      {"four-byte cut before another", "\xf0\x9f\x8e\xc3\xa9", 3},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const crypto::Utf8Decoded decoded = crypto::DecodeUtf8(p, p + c.bytes.size());
    EXPECT_FALSE(decoded.valid) << c.name;
    EXPECT_EQ(decoded.codePoint, crypto::kReplacementCharacter) << c.name;
    EXPECT_EQ(decoded.length, c.length) << c.name;
  }
}

TEST(Utf16, ReplacesUnpairedSurrogatesWhenConvertingToUtf8) {
  const std::string replacement = "\xef\xbf\xbd";
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  };
  // Some literals are split because b is a hexadecimal digit and would be read as part of the
  // escape before it. With two high surrogates only the first is replaced; the second must still
  // be tried as the start of a pair.
  const Case cases[] = {
      {"high surrogate at the end", u"a\xd83c", "a" + replacement},
      {"lone low surrogate",
       u"\xdfae"
       u"b",
       replacement + "b"},
      {"high surrogate before a letter",
       u"\xd83c"
       u"b",
       replacement + "b"},
      {"pair in the wrong order", u"\xdfae\xd83c", replacement + replacement},
      {"two high surrogates then a low one", u"\xd83c\xd83c\xdfae",
       replacement + "\xf0\x9f\x8e\xae"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(crypto::Utf16ToUtf8(c.utf16), c.utf8) << c.name;
}

TEST(Utf16Le, WritesLittleEndianUnitsWithoutAByteOrderMark) {
  // Each unit has its low byte first, so D83C is written 3C D8, and the pair keeps its order with
  // the high surrogate in front.
  const std::vector<std::uint8_t> expected = {0x41, 0x00, 0xe9, 0x00, 0x3c, 0xd8, 0xae, 0xdf};
  EXPECT_EQ(crypto::EncodeUtf16Le("A\xc3\xa9\xf0\x9f\x8e\xae"), expected);
  EXPECT_EQ(crypto::DecodeUtf16Le(expected), "A\xc3\xa9\xf0\x9f\x8e\xae");
  EXPECT_EQ(crypto::DecodeUtf16LeStrict(expected), "A\xc3\xa9\xf0\x9f\x8e\xae");
  EXPECT_TRUE(crypto::EncodeUtf16Le("").empty());
  // Empty input is a success with empty text, unlike the empty optional given for refused bytes.
  EXPECT_EQ(crypto::DecodeUtf16Le({}), "");
}

// The lenient decoder refuses too: the third byte is half a unit, not a bad character it could
// replace.
TEST(Utf16Le, RefusesAnOddByteCount) {
  const std::vector<std::uint8_t> odd = {0x41, 0x00, 0x42};
  EXPECT_FALSE(crypto::DecodeUtf16Le(odd));
  EXPECT_FALSE(crypto::DecodeUtf16LeStrict(odd));
}

TEST(Utf16Le, StrictDecodingRefusesUnpairedSurrogatesThatLenientDecodingReplaces) {
  // The bytes are the letter A and then D83C with nothing after it. CredentialCipher must give the
  // empty text for the same four plain bytes.
  const std::vector<std::uint8_t> loneHigh = {0x41, 0x00, 0x3c, 0xd8};
  const std::vector<std::uint8_t> loneLow = {0xae, 0xdf, 0x41, 0x00};
  EXPECT_EQ(crypto::DecodeUtf16Le(loneHigh), "A\xef\xbf\xbd");
  EXPECT_EQ(crypto::DecodeUtf16Le(loneLow),
            "\xef\xbf\xbd"
            "A");
  EXPECT_FALSE(crypto::DecodeUtf16LeStrict(loneHigh));
  EXPECT_FALSE(crypto::DecodeUtf16LeStrict(loneLow));
}

}  // namespace

}  // namespace fpsclient
