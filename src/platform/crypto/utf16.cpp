/*
 * Converts text between UTF-8 and UTF-16, the latter as code units or as little-endian bytes.
 * Towards UTF-16, ForEachCodePoint hands each code point to a lambda that emits or counts one or
 * two units. Towards UTF-8, both byte decoders rebuild the units with ReadUtf16Le and then share
 * ToUtf8, whose strict flag decides whether an unpaired surrogate is replaced or ends the
 * conversion.
 */
#include "fpsclient/platform/crypto/utf16.h"

namespace fpsclient::crypto {
namespace {

// UTF-8 of UTF-16 code units; an unpaired surrogate gives U+FFFD, or nullopt when strict.
std::optional<std::string> ToUtf8(std::u16string_view utf16, bool strict) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      AppendUtf8(out, CombineSurrogates(u, utf16[i + 1]));
      // The low surrogate is used up with its partner; read again, it would count as unpaired.
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      if (strict) return std::nullopt;
      AppendUtf8(out, kReplacementCharacter);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::optional<std::u16string> ReadUtf16Le(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Low byte first: the bytes 3D D8 give 0xD83D.
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return units;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // The byte count is an upper bound for the units: a four-byte character takes two, a shorter one
  // takes one.
  out.reserve(utf8.size());
  ForEachCodePoint(utf8, [&out](char32_t cp) {
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      out.push_back(HighSurrogateOf(cp));
      out.push_back(LowSurrogateOf(cp));
    }
  });
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  // Without strict, ToUtf8 has no path to nullopt, so the dereference is valid.
  return *ToUtf8(utf16, false);
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  ForEachCodePoint(utf8, [&units](char32_t cp) { units += cp < 0x10000 ? 1 : 2; });
  return units;
}

std::vector<std::uint8_t> EncodeUtf16Le(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size() * 2);
  for (char16_t u : Utf8ToUtf16(utf8)) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

std::optional<std::string> DecodeUtf16Le(std::span<const std::uint8_t> bytes) {
  auto units = ReadUtf16Le(bytes);
  if (!units) return std::nullopt;
  return ToUtf8(*units, false);
}

std::optional<std::string> DecodeUtf16LeStrict(std::span<const std::uint8_t> bytes) {
  auto units = ReadUtf16Le(bytes);
  if (!units) return std::nullopt;
  return ToUtf8(*units, true);
}

}  // namespace fpsclient::crypto
