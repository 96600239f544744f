/*
 * Encodes form fields into one urlencoded body; names and values both go through EncodeComponent,
 * so a "&" or "=" inside them cannot split a pair.
 */
#include "fpsclient/platform/engine/web_form.h"

namespace fpsclient::engine {

void WebForm::AddField(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

std::string WebForm::EncodeComponent(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Worst case: every byte becomes three characters.
  out.reserve(text.size() * 3);
  // Unsigned, so that bytes from 0x80 up index hex correctly: 0xE9 gives hex[14] and hex[9],
  // "%E9".
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string WebForm::Encode() const {
  std::string out;
  for (auto& [name, value] : fields_) {
    // After one pair out holds at least "=", so this works even for an empty name and value.
    if (!out.empty()) out += '&';
    out += EncodeComponent(name);
    out += '=';
    out += EncodeComponent(value);
  }
  return out;
}

}  // namespace fpsclient::engine
