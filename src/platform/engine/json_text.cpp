#include "fpsclient/platform/engine/json_text.h"

#include <string>

namespace fpsclient::engine::json {

Result<void> CheckNesting(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character, whatever it is, cannot end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) {
          return Error{ErrorCode::TooLarge,
                       "the JSON document nests deeper than " + std::to_string(limit)};
        }
        break;
      case ']':
      case '}':
        // An unbalanced close is the parser's to refuse; it must not lower the count below zero.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return {};
}

}  // namespace fpsclient::engine::json
