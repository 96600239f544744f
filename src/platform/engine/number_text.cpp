#include "fpsclient/platform/engine/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fpsclient::engine {
namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back()))
    text.remove_suffix(1);
  // from_chars takes a "-" but not a "+"; a sign followed by another sign is still refused below.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string WholeNumberText(double value) {
  double whole = std::nearbyint(value);
  if (whole == 0) whole = 0;  // -0.0 compares equal to zero; printed it would keep its sign
  char text[320];             // the largest double has 309 digits
  std::snprintf(text, sizeof text, "%.0f", whole);
  return text;
}

}  // namespace fpsclient::engine
