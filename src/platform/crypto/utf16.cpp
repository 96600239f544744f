#include "platform/crypto/utf16.h"

namespace crypto {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Calls sink with each code point of the UTF-8 text. A bad sequence becomes one U+FFFD per
// maximal subpart (the longest start of a well-formed sequence), so a cut-off character costs one
// replacement and the byte after it is read afresh. Overlong forms, encoded surrogates and values
// above U+10FFFF are bad sequences.
template <class Sink>
void DecodeUtf8(std::string_view utf8, Sink&& sink) {
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      sink(char32_t{lead});
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    // Range of the byte after the lead; the later ones are always 0x80..0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      sink(kReplacement);
      ++i;
      continue;
    }
    ++i;
    int taken = 0;
    while (taken < extra && i < n) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      if (b < lo || b > hi) break;
      cp = (cp << 6) | (b & 0x3F);
      ++i;
      ++taken;
      lo = 0x80;
      hi = 0xBF;
    }
    sink(taken == extra ? cp : kReplacement);
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-8 of UTF-16 code units; an unpaired surrogate gives U+FFFD, or nullopt when strict.
std::optional<std::string> ToUtf8(std::u16string_view utf16, bool strict) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      if (strict) return std::nullopt;
      AppendUtf8(out, kReplacement);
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
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return units;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  DecodeUtf8(utf8, [&out](char32_t cp) {
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  });
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  return *ToUtf8(utf16, false);
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  DecodeUtf8(utf8, [&units](char32_t cp) { units += cp < 0x10000 ? 1 : 2; });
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

}  // namespace crypto
