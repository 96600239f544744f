#pragma once
// Whole numbers in texts: read from the login server's replies and the game's settings, written
// for the screens.

#include <optional>
#include <string>
#include <string_view>

namespace fpsclient::engine {

// A decimal 32-bit signed integer with optional surrounding white space and one leading "+" or
// "-". nullopt for anything else: no digits, other characters, or a value outside the 32-bit range.
std::optional<int> ParseInt(std::string_view text);

// The value rounded to the nearest whole number (halves to even) in decimal, without a fraction;
// zero has no sign, so -0.0 and -0.4 are both "0". "nan", "inf" and "-inf" for those values.
std::string WholeNumberText(double value);

}  // namespace fpsclient::engine
