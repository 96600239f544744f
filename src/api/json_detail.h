#pragma once
// What the JSON value tree and the reader share about maps.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fpsclient::json_detail {

// Small maps are searched in order; past this size a hash index pays for itself.
inline constexpr std::size_t kLinearLookup = 8;

// Eight bytes at a time, each mixed in by a multiplication: keys are short, and the table probes
// linearly, so speed counts more than spread.
inline std::size_t HashKey(std::string_view key) {
  constexpr std::uint64_t kMix = 0xff51afd7ed558ccd;
  std::uint64_t hash = key.size() * 0x9E3779B97F4A7C15;
  const char* p = key.data();
  std::size_t left = key.size();
  auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ word) * kMix;
    hash ^= hash >> 32;
  };
  for (; left >= 8; left -= 8, p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    mix(word);
  }
  if (left != 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, left);
    mix(word);
  }
  return hash ^ hash >> 29;
}

}  // namespace fpsclient::json_detail
