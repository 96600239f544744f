#pragma once
// The system's one UTF-8 and UTF-16 codec. Text in the system is UTF-8; rules that count UTF-16
// code units or encode UTF-16 use these, and so do readers and writers of formats that escape
// characters as UTF-16 units. Invalid UTF-8 input is read with U+FFFD in place of each bad
// sequence. The per-character pieces are inline: readers call them in their inner loops.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fpsclient::crypto {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The code point of a high and a low surrogate.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
// The two UTF-16 units of a code point from U+10000 on.
constexpr char16_t HighSurrogateOf(char32_t codePoint) {
  return static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
}
constexpr char16_t LowSurrogateOf(char32_t codePoint) {
  return static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
}

struct Utf8Decoded {
  char32_t codePoint;  // U+FFFD for a bad sequence
  std::size_t length;  // bytes taken, at least one
  bool valid;
};

// The character whose UTF-8 starts at p (p < end). A bad sequence yields U+FFFD for its maximal
// subpart (the longest start of a well-formed sequence, at least one byte), so a cut-off
// character costs one replacement and the byte after it is read afresh. Overlong forms, encoded
// surrogates and values above U+10FFFF are bad sequences.
inline Utf8Decoded DecodeUtf8(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  if (lead < 0x80) return {lead, 1, true};
  // The common valid two- and three-byte forms first, as the general way below would take them.
  if (end - p >= 3) {
    if (lead >= 0xC2 && lead <= 0xDF && (p[1] & 0xC0) == 0x80) {
      return {static_cast<char32_t>((lead & 0x1F) << 6 | (p[1] & 0x3F)), 2, true};
    }
    if ((lead & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      const char32_t value = (lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
      // Not overlong, and not a surrogate.
      if (value >= 0x800 && (value < 0xD800 || value > 0xDFFF)) return {value, 3, true};
    }
  }
  std::size_t trail;
  char32_t value;
  unsigned char lower = 0x80, upper = 0xBF;  // range of the byte after the lead
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;  // overlong
    if (lead == 0xED) upper = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;  // overlong
    if (lead == 0xF4) upper = 0x8F;  // beyond U+10FFFF
  } else {
    return {kReplacementCharacter, 1, false};
  }
  std::size_t length = 1;
  for (; length <= trail; ++length) {
    if (p + length == end || p[length] < lower || p[length] > upper) {
      return {kReplacementCharacter, length, false};
    }
    value = value << 6 | (p[length] & 0x3F);
    lower = 0x80;
    upper = 0xBF;
  }
  return {value, length, true};
}

// Calls sink with each code point of the UTF-8 text, U+FFFD for each bad sequence.
template <class Sink>
void ForEachCodePoint(std::string_view utf8, Sink&& sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = p + utf8.size();
  while (p != end) {
    const Utf8Decoded decoded = DecodeUtf8(p, end);
    sink(decoded.codePoint);
    p += decoded.length;
  }
}

// Appends the UTF-8 of a code point (below U+110000, not a surrogate).
inline void AppendUtf8(std::string& out, char32_t codePoint) {
  const char32_t c = codePoint;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | c >> 12),
                          static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {
        static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
        static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Number of UTF-16 code units the UTF-8 text takes.
std::size_t Utf16Length(std::string_view utf8);

// UTF-16 little-endian bytes without a byte-order mark, and back (nullopt for an odd byte count).
std::vector<std::uint8_t> EncodeUtf16Le(std::string_view utf8);
std::optional<std::string> DecodeUtf16Le(std::span<const std::uint8_t> bytes);
// As DecodeUtf16Le, but also nullopt for an unpaired surrogate: for bytes that must be exactly
// what an encoder wrote, such as decrypted text.
std::optional<std::string> DecodeUtf16LeStrict(std::span<const std::uint8_t> bytes);

}  // namespace fpsclient::crypto
