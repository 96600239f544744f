#include "fpsclient/api/log_mask.h"

#include <array>

namespace fpsclient {

namespace {

constexpr std::array<std::string_view, 3> kSecretMembers = {"apiKey", "password", "OTP"};
constexpr std::string_view kMask = "********";

// End of the JSON string starting at text[open] (a quote): the index of its closing quote, or
// npos when the text ends inside it.
std::size_t StringEnd(std::string_view text, std::size_t open) {
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i;
    }
  }
  return std::string_view::npos;
}

// Just past the object or array starting at text[open], or the end of the text when it is not
// closed there.
std::size_t ContainerEnd(std::string_view text, std::size_t open) {
  std::size_t depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '"') {
      i = StringEnd(text, i);
      if (i == std::string_view::npos) break;
    } else if (text[i] == '{' || text[i] == '[') {
      ++depth;
    } else if ((text[i] == '}' || text[i] == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
    ++i;
  return i;
}

bool IsSecret(std::string_view key) {
  for (auto name : kSecretMembers) {
    if (key == name) return true;
  }
  return false;
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      out += text[i++];
      continue;
    }
    const std::size_t close = StringEnd(text, i);
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    const std::string_view key = text.substr(i + 1, close - i - 1);
    out.append(text.substr(i, close - i + 1));
    i = close + 1;
    const std::size_t colon = SkipBlanks(text, i);
    if (!IsSecret(key) || colon >= text.size() || text[colon] != ':') continue;
    const std::size_t value = SkipBlanks(text, colon + 1);
    out.append(text.substr(i, value - i));  // the colon and the blanks around it
    i = value;
    if (i >= text.size()) break;
    if (text[i] == '"') {
      const std::size_t end = StringEnd(text, i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (text[i] == '{' || text[i] == '[') {
      // The whole object or array is the secret, whatever it holds.
      i = ContainerEnd(text, i);
    } else {
      // A number or a word: mask it up to the next separator.
      while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
             text[i] != '\n' && text[i] != '\r' && text[i] != ' ' && text[i] != '\t') {
        ++i;
      }
    }
    out += '"';
    out += kMask;
    out += '"';
  }
  return out;
}

std::string ForLog(std::string_view text) {
  if (text.size() <= kLoggedTextBytes) return MaskSecrets(text);
  std::size_t cut = kLoggedTextBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  // A secret cut off inside its value is still masked: the scan masks an unended value whole.
  return MaskSecrets(text.substr(0, cut)) + " [... " + std::to_string(text.size()) +
         " bytes in all]";
}

}  // namespace fpsclient
