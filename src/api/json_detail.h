#pragma once
// What the JSON value tree and the reader share about maps.

#include <cstddef>
#include <functional>
#include <string_view>

namespace json_detail {

// Small maps are searched in order; past this size a hash index pays for itself.
inline constexpr std::size_t kLinearLookup = 8;

inline std::size_t HashKey(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

}  // namespace json_detail
