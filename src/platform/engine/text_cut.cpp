#include "fpsclient/platform/engine/text_cut.h"

#include "fpsclient/platform/engine/log.h"

namespace fpsclient::engine {
namespace {

bool Continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the character starting at text[at] ends. A run of stray continuation bytes is cut after
// three, so counting stays bounded on text that is not UTF-8.
std::size_t CharacterEnd(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && end - at < 4 && Continues(text[end]))
    ++end;
  return end;
}

}  // namespace

std::string_view Utf8Head(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t cut = maxBytes;
  for (int back = 0; back < 3 && cut > 0 && Continues(text[cut]); ++back)
    --cut;
  return text.substr(0, cut);
}

std::string ForScreen(std::string_view text, std::size_t maxCharacters) {
  std::string shown(text);
  std::size_t end = 0, kept = 0;
  for (std::size_t count = 0; end < text.size(); ++count) {
    if (count + 1 == maxCharacters) kept = end;
    if (count == maxCharacters) {
      shown = std::string(text.substr(0, kept)) + "\u2026";
      break;
    }
    end = CharacterEnd(text, end);
  }
  // The server's words, not its mark-up: a tag in its text would restyle the screen. Taking one
  // out may join the text around it into another ("<<b>b>"), so until none is left; the cut text
  // is short, so this stays cheap.
  for (std::string words = StripRichText(shown); words != shown; words = StripRichText(shown))
    shown = std::move(words);
  return shown;
}

}  // namespace fpsclient::engine
