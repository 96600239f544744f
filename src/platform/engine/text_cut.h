#pragma once
// Cutting a text from outside (a server's answer) down to what a screen can show, never inside a
// character. The log's own rule is CutForLog (log.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace fpsclient::engine {

// The longest start of the text of at most maxBytes bytes that does not end inside a character
// (a byte and the continuation bytes after it, at most three).
std::string_view Utf8Head(std::string_view text, std::size_t maxBytes);

// How much of a server's text a screen shows on a line: a message line, a nick name.
inline constexpr std::size_t kShownCharacters = 300;

// The text whole when it has at most maxCharacters characters (at least 1); else its first
// maxCharacters - 1 followed by "…". Either way without the rich-text tags it carries (log.h):
// what a server wrote is shown as its words, never as the screen's mark-up.
std::string ForScreen(std::string_view text, std::size_t maxCharacters = kShownCharacters);

}  // namespace fpsclient::engine
