#pragma once
// Reading whole numbers from the texts of the login server and the game's settings.

#include <optional>
#include <string_view>

namespace engine {

// A decimal 32-bit signed integer with optional surrounding white space and one leading "+" or
// "-". nullopt for anything else: no digits, other characters, or a value outside the 32-bit range.
std::optional<int> ParseInt(std::string_view text);

}  // namespace engine
