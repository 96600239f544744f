#pragma once
// UTF-8 <-> UTF-16 conversions. Text in the system is UTF-8; rules that count UTF-16 code units or
// encode UTF-16 use these. Invalid UTF-8 input is read with U+FFFD in place of each bad sequence.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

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

}  // namespace crypto
