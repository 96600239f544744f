#pragma once
// White space around a typed or received text, which the screen's blank checks ignore. A phone's
// keyboard also types Unicode spaces (no-break, ideographic, ...), so those count too.

#include <string>
#include <string_view>

namespace fpsclient {

namespace trim_detail {

// The white space beyond ASCII, as UTF-8: next line, no-break space, ogham space mark, the spaces
// U+2000 to U+200A, the line and paragraph separators, narrow no-break, medium mathematical and
// ideographic spaces.
inline constexpr std::string_view kWideBlanks[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// The length of the white-space character that starts (or ends) the text; 0 when there is none.
inline std::size_t BlankAt(std::string_view text, bool front) {
  if (text.empty()) return 0;
  if (std::string_view(" \t\n\v\f\r").find(front ? text.front() : text.back()) !=
      std::string_view::npos) {
    return 1;
  }
  for (std::string_view blank : kWideBlanks) {
    if (front ? text.starts_with(blank) : text.ends_with(blank)) return blank.size();
  }
  return 0;
}

}  // namespace trim_detail

inline std::string Trim(std::string_view text) {
  while (std::size_t n = trim_detail::BlankAt(text, true))
    text.remove_prefix(n);
  while (std::size_t n = trim_detail::BlankAt(text, false))
    text.remove_suffix(n);
  return std::string(text);
}

}  // namespace fpsclient
