/*
 * Cuts a reply at each "|": "a||b" gives "a", "" and "b", and an empty text gives one empty field.
 */
#include "login/reply_fields.h"

std::vector<std::string> SplitReply(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('|', start)) != std::string::npos; start = at + 1) {
    fields.push_back(text.substr(start, at - start));
  }
  fields.push_back(text.substr(start));
  return fields;
}
