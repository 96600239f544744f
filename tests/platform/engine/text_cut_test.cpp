/*
 * Pins down how text is shortened for display and to a byte limit. ForScreen counts characters,
 * takes rich-text tags out and spends the last character on an ellipsis when the text is too long;
 * Utf8Head counts bytes and ends at a character boundary. The tables pair inputs with their exact
 * expected bytes.
 */
#include "fpsclient/platform/engine/text_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace fpsclient {

namespace {

std::string Times(std::size_t n, const std::string& piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += piece;
  return out;
}

TEST(TextCutTest, AScreenShowsAFewHundredCharactersAndAnEllipsisNeverCuttingACharacter) {
  // The limit is in characters: n four-byte ones pass whole, while n + 1 come back as n - 1 and
  // the ellipsis, n in all.
  const std::size_t n = engine::kShownCharacters;
  const std::string ellipsis = "\u2026";
  struct Case {
    const char* what;
    std::string text, shown;
  } cases[] = {
      {"empty", "", ""},
      {"short", "User with this name not exist", "User with this name not exist"},
      {"exactly the limit", std::string(n, 'a'), std::string(n, 'a')},
      {"one over", std::string(n + 1, 'a'), std::string(n - 1, 'a') + ellipsis},
      {"30 MB", std::string(30 << 20, 'b'), std::string(n - 1, 'b') + ellipsis},
      {"two-byte characters", Times(n + 5, "\xC3\xA9"), Times(n - 1, "\xC3\xA9") + ellipsis},
      {"four-byte characters", Times(n, "\xF0\x9F\x98\x80"), Times(n, "\xF0\x9F\x98\x80")},
      {"four-byte, one over", Times(n + 1, "\xF0\x9F\x98\x80"),
       Times(n - 1, "\xF0\x9F\x98\x80") + ellipsis},
      // Bytes that are not UTF-8 still count, at most four to a character.
      {"stray continuation bytes", std::string(8 * n, '\x80'),
       std::string(4 * (n - 1), '\x80') + ellipsis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ForScreen(c.text), c.shown) << c.what;
  }
  EXPECT_EQ(engine::ForScreen("paragraph", 4), "par" + ellipsis);
  EXPECT_EQ(engine::ForScreen("a", 1), "a");
  EXPECT_EQ(engine::ForScreen("ab", 1), ellipsis);
}

TEST(TextCutTest, AScreenShowsTheServersWordsWithoutItsRichTextTags) {
  // The last tag is too long to be taken out: it is cut like other text, its first 7 characters, n
  // - 8 zeros and the ellipsis making n.
  const std::pair<std::string, std::string> cases[] = {
      {"<size=300><color=#ff0000>Hacked</color></size>", "Hacked"},
      {"Unknown error: <b>5</b>", "Unknown error: 5"},
      {"<<b>b>bold<</b>/b>", "bold"},  // a tag left where another was taken out
      {"a < b and c > d", "a < b and c > d"},
      {"<unknown>tags stay", "<unknown>tags stay"},
      {"<size=1" + std::string(engine::kShownCharacters, '0') + ">",
       "<size=1" + std::string(engine::kShownCharacters - 8, '0') + "\u2026"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(engine::ForScreen(text), shown) << text;
  }
}

TEST(TextCutTest, AHeadEndsBeforeTheCharacterTheLimitFallsIn) {
  const std::string text =
      "ab\xE2\x82\xAC"
      "c";  // "ab€c", the euro sign three bytes
  // The euro sign takes bytes 2 to 4, so limits 3 and 4 fall inside it and give only "ab"; 5 is
  // the first to hold it whole.
  const std::pair<std::size_t, std::string> cases[] = {
      {0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab"}, {5, "ab\xE2\x82\xAC"}, {6, text}, {99, text}};
  for (const auto& [limit, head] : cases) {
    EXPECT_EQ(engine::Utf8Head(text, limit), head) << "limit " << limit;
  }
}

}  // namespace

}  // namespace fpsclient
