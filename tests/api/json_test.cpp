/*
 * Checks that Json::Deserialize turns text into the expected value, null or error, and that
 * Json::Serialize writes the expected bytes. Tables of text and value go through ExpectReads and
 * ExpectWrites, which report a mismatch and carry on with the next row. Number tests take
 * std::from_chars and std::to_chars as the reference, over chosen edge cases and over random input
 * from fixed seeds, so that a failure repeats on the next run. The remaining tests nest documents
 * very deeply, or copy, move and change trees to see who owns what. One test changes the global
 * locale and puts it back before it compares anything.
 */
#include "fpsclient/api/json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace fpsclient {

// Failures show values as JSON.
static void PrintTo(const Json::Value& value, std::ostream* out) {
  *out << Json::Serialize(value);
}
// GoogleTest finds PrintTo through the namespace of the argument's type, so both overloads stay in
// fpsclient itself; inside the unnamed namespace below they would not be found.
static void PrintTo(const Json::Map& map, std::ostream* out) {
  *out << Json::Serialize(map);
}

namespace {

using Value = Json::Value;
using List = Json::List;
using Map = Json::Map;
using Code = Json::ParseError::Code;

// The text is a view, not a copy. Rows may be built from temporary strings, since those live until
// the ExpectReads call that uses them has returned, but a table kept in a variable needs texts
// that outlive it.
struct ReadCase {
  std::string_view text;
  Value expected;
};

// A row passes just when there is no error and the value is equal, so a table that expects nullptr
// also states that the text is not a parse error.
void ExpectReads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    const Json::Result result = Json::Deserialize(c.text);
    // The streamed operands are evaluated only when the check fails, so the message is read only
    // when there is an error to read it from.
    EXPECT_FALSE(result.error) << "text: " << c.text << "\nerror: " << result.error->message;
    EXPECT_EQ(result.value, c.expected)
        << "text: " << c.text << "\nread: " << Json::Serialize(result.value)
        << "\nexpected: " << Json::Serialize(c.expected);
  }
}

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  // Reserving the full size first keeps the deep and long texts from being reallocated while they
  // grow.
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i)
    text += piece;
  return text;
}

// Nesting depth for the JsonDeep tests, enough that code using a stack frame per level would be
// expected to run out of a usual stack.
constexpr int kDeep = 100000;

// Blanks alone are accepted as "no value", while a text of length zero is an EndOfText error at
// offset 0, as the error table further down expects. An absent text counts with the blanks, not
// with the empty text.
TEST(JsonRead, AnAbsentTextOrOneOfBlanksIsNoValueAndNoError) {
  for (const std::optional<std::string_view> text :
       {std::optional<std::string_view>(), std::optional<std::string_view>(" \t\r\n ")}) {
    const Json::Result result = Json::Deserialize(text);
    EXPECT_TRUE(result) << (text ? *text : "(absent)");
    EXPECT_TRUE(result.value.IsNull());
  }
}

// The least 64-bit integer is in the table because its magnitude, 9223372036854775808, does not
// fit in a signed 64-bit integer: reading the digits as a positive number and negating afterwards
// would overflow.
TEST(JsonRead, ReadsEachKindOfValue) {
  ExpectReads({
      {"null", nullptr},
      {"true", true},
      {"false", false},
      {"15", 15},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"\"text\"", "text"},
      {"[]", List{}},
      {"{}", Map{}},
      {" [ 1 , \"a\" , { \"b\" : [ true ] } ] ", List{1, "a", Map{{"b", List{true}}}}},
  });
}

// The kind is settled before the conversion. "1e5" has no point, so it is tried as an integer,
// fails at the "e" and gives integer 0; "-0" is integer 0 and loses its sign, which "-0.0" must
// keep.
TEST(JsonRead, TheDecimalPointAloneDecidesBetweenIntegerAndFloatingPoint) {
  ExpectReads({
      {"1.50", 1.5},
      {"15", 15},
      {"1e5", 0},  // not an integer, and without "." not read as floating point
      {"1.5e3", 1500.0},
      {"1.5E-3", 0.0015},
      {"-0.25", -0.25},
      {"-.5", -0.5},
      {"1.", 1.0},
      {"007", 7},
      {"-0", 0},
  });
}

// Decimals are read in one pass where that is exact; every one must still read as the library's
// own reader reads it, bit for bit, or as 0.0 where that fails.
TEST(JsonRead, DecimalsReadBitForBitAsTheLibraryReadsThem) {
  // When from_chars fails or stops early the expected value is 0.0. Bits are compared because -0.0
  // == 0.0 would hide a lost sign. An ASSERT here leaves just the lambda, so the callers' loops go
  // on after a failure.
  auto expectSame = [](const std::string& text) {
    double expected = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    if (ec != std::errc() || end != text.data() + text.size()) expected = 0.0;
    const Json::Result read = Json::Deserialize(text);
    ASSERT_TRUE(read.value.IsDouble()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*read.value.GetDouble()),
              std::bit_cast<std::uint64_t>(expected))
        << text;
  };
  // Doubles from 2^53 = 9007199254740992 up are 2 apart. So ...993 lies midway between ...992 and
  // ...994 and takes the even significand, ...992, while ...995 goes to ...996. The last text is
  // exactly 1 + 2^-53, midway between 1 and the next double, and needs all its digits to be seen
  // as a tie.
  for (const char* text : {
           "9007199254740993.0",       // halfway between two doubles: to even
           "9007199254740995.0",       // ... upwards
           "2.2250738585072011e-308",  // just below the smallest normal
           "2.2250738585072014e-308",
           "4.9406564584124654e-324",
           "2.4703282292062327e-324",
           "1.7976931348623157e308",
           "1.7976931348623159e308",  // the largest, and past it
           "0.1",
           "-0.0",
           "0.000",
           "-65.613616999999977",
           "1.0e23",
           "8.98846567431158e307",
           "123456789012345678.9",
           "1.00000000000000011102230246251565404236316680908203125",
       }) {
    expectSame(text);
  }
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    // One to twenty digits: the longest can exceed what an unsigned 64-bit integer holds, so a
    // reader that gathers the digits in one must notice that.
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string text = random() % 2 ? "-" : "";
    std::string body;
    for (int d = 0; d < digits; ++d)
      body += static_cast<char>('0' + random() % 10);
    // The position runs from 1 to digits, so a digit always comes before the point and the point
    // may come last: "123" becomes "1.23", "12.3" or "123.".
    body.insert(1 + random() % digits, ".");
    text += body;
    // A third of the texts get an exponent from -350 to 349, which passes both ends of the range
    // of double, a third get "E+" and 0 to 29, and the rest get none.
    switch (random() % 3) {
      case 0:
        text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
        break;
      case 1:
        text += "E+" + std::to_string(random() % 30);
        break;
      default:
        break;
    }
    expectSame(text);
  }
}

// Once a token has begun as a number, whatever it runs into belongs to it and spoils it, without
// an error and without breaking the container. In "[1.5x, 2]" the x goes with the 1.5, the comma
// ends the token, and the list still has two elements. "-inf.0" holds a point, so its zero is a
// floating-point one.
TEST(JsonRead, ANumberThatDoesNotConvertIsZeroOfItsKind) {
  ExpectReads({
      {"-", 0},
      {"12abc", 0},
      {"1-2", 0},
      {"99999999999999999999", 0},  // beyond 64 bits
      {"1.5.5", 0.0},
      {"1.0e999", 0.0},  // beyond double
      {"-inf.0", 0.0},
      {"-nan.0", 0.0},
      {"[1.5x, 2]", List{0.0, 2}},
  });
}

TEST(JsonRead, ARepeatedKeyTakesTheLaterValueAndKeepsTheEarlierPlace) {
  ExpectReads({
      {R"({"a":1,"a":2})", Map{{"a", 2}}},
      {R"({"a":1,"b":2,"a":3})", Map{{"a", 3}, {"b", 2}}},
  });
  // Past the size where lookups use an index.
  std::string text = "{";
  Map expected;
  for (int i = 0; i < 40; ++i) {
    // Each member ends in a comma, so the repeated "k7" can be appended after the loop as it is.
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected.Set("k" + std::to_string(i), i);
  }
  text += R"("k7":"again"})";
  expected.Set("k7", "again");
  ExpectReads({{text, expected}});
  // The first entry must still be k0 with the value 0: the late value for k7 goes into k7's own
  // place and moves nothing to the front.
  EXPECT_EQ(*Json::Deserialize(text).value.GetMap()->begin()->second.GetInt(), 0);
}

// A comma adds nothing by itself: "[,,]" is an empty list, not one of nulls, and a trailing comma
// adds no element.
TEST(JsonRead, CommasAreOptionalSeparators) {
  ExpectReads({
      {"[1,,2,]", List{1, 2}},
      {"[1 2]", List{1, 2}},
      {"[,,]", List{}},
      {R"({"a":1 "b":2,,})", Map{{"a", 1}, {"b", 2}}},
  });
}

TEST(JsonRead, EscapesInStrings) {
  // The second text is split into two literals because \x takes every hex digit that follows, and
  // the "b" would be read as part of \xA9. The NUL is given as std::string(1, '\0') because a
  // plain literal would end at it.
  ExpectReads({
      {R"("a\qb")", "ab"},  // an unknown escape is dropped with its backslash
      {"\"a\\\xC3\xA9"
       "b\"",
       "ab"},  // ... a character of several bytes whole
      {"\"\\\xF0\x9F\x98\x80\"", ""},
      {"\"\\\xE2\x82z\"", "z"},  // ... and a cut sequence as one
      {"\"\\\xFFz\"", "z"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u00E9")", "\u00e9\u00e9"},
      {R"("\u0000")", std::string(1, '\0')},
      {R"("\ud83d\ude00")", "\U0001F600"},  // a surrogate pair is one character
      {R"("\ud83dx")", "\uFFFDx"},          // a lone high surrogate
      {R"("\ude00")", "\uFFFD"},            // a lone low surrogate
      {R"("\ud83d\u0041")", "\uFFFDA"},     // a high surrogate before another unit
      {R"("\ud83d")", "\uFFFD"},            // ... or before the end of the string
      {"\"a\tb\x01\"", "a\tb\x01"},         // raw control characters are kept
  });
}

// A cut but well-begun sequence such as E2 82 gives one replacement character in all. Bytes that
// cannot begin or continue a valid sequence give one each: C0 AF gives two, and ED A0 80 gives
// three, as A0 may not follow ED.
TEST(JsonRead, TextIsUtf8WithBrokenSequencesReplaced) {
  ExpectReads({
      {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "caf\u00e9 \u20ac \U0001F600"},
      {"\"a\xFFz\"", "a\uFFFDz"},
      {"\"\xE2\x82z\"", "\uFFFDz"},                // a cut sequence is one replacement
      {"\"\xC0\xAF\"", "\uFFFD\uFFFD"},            // an overlong form
      {"\"\xED\xA0\x80\"", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\"\xE2\x82", "\uFFFD"},                    // cut by the end of the text
  });
}

// Short texts are held inside the value; every length must read back whole, at the end of the
// text or with more after it, and as keys.
TEST(JsonRead, TextsOfEveryShortLengthReadWhole) {
  // Lengths 0 to 20 are tried so that the change from inline to separate storage falls inside the
  // range. At length 0 the keys are "" and "x", so the empty key is covered too.
  for (std::size_t length = 0; length <= 20; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
      text += static_cast<char>('a' + i);
    const std::string quoted = "\"" + text + "\"";
    // The closing quote is followed in turn by nothing, by more elements and by a colon, which
    // shows up a reader that copies too many or too few bytes at the end of a short text.
    ExpectReads({
        {quoted, text},
        {"[" + quoted + ", " + quoted + ", 1234567890123456789]",
         List{text, text, 1234567890123456789}},
        {"{" + quoted + ":1, \"" + text + "x\":2}", Map{{text, 1}, {text + "x", 2}}},
    });
  }
}

// At top level the end of the text closes the string without an error, and a lone backslash at the
// end is dropped. Inside a container the string still ends this way, but the container then lacks
// a token, so "[\"abc" is an EndOfText error.
TEST(JsonRead, AStringThatTheTextEndsInKeepsWhatWasRead) {
  ExpectReads({
      {"\"abc", "abc"},
      {"\"ab\\", "ab"},
  });
}

// Reading stops when the first value is complete, so what follows is not even checked for being
// JSON.
TEST(JsonRead, TextAfterTheFirstValueIsIgnored) {
  ExpectReads({
      {"1 2", 1},
      {"{}x", Map{}},
      {"[1]]]", List{1}},
  });
}

// A broken container becomes null as a whole, with no partial list and no error. White space
// matters at the end: "[1 " is null without an error, while "[1" is an EndOfText error at offset
// 2. In "[[1, x], 2]" the outer array is complete after the first "]", so ", 2]" is left over and
// ignored.
TEST(JsonRead, AStructureErrorMakesTheContainerNoValueAndReadingGoesOn) {
  ExpectReads({
      {R"({"a" 1})", nullptr},  // a missing colon
      {"[1, x, 2]", nullptr},   // an unrecognised word
      {"nul", nullptr},
      {"[1 ", nullptr},  // the text ends in white space before the array closes
      {R"({"a":1 )", nullptr},
      // The object breaks before the 1, which the array then reads, and "}" is no value.
      {R"([{"a" 1}, 2])", List{nullptr, 1, nullptr, 2}},
      // The inner array breaks at x; the "]" after it then closes the outer one.
      {"[[1, x], 2]", List{nullptr}},
      {"}", nullptr},
      {",", nullptr},
  });
}

// In "[[1 : 2], 3]" the colon breaks the inner array and is consumed, the 2 becomes an element of
// the outer one, and the first "]" closes that, so the 3 is never reached.
TEST(JsonRead, AColonWhereAnArrayElementIsDueBreaksTheArrayAndIsTaken) {
  ExpectReads({
      {"[:]", nullptr},
      {"[1 : 2]", nullptr},
      // Reading goes on after the colon: the inner array is no value, the 2 the outer's next.
      {"[[1 : 2], 3]", List{nullptr, 2}},
  });
}

TEST(JsonRead, TheTextEndingWhereATokenIsDueIsAParseError) {
  struct ErrorCase {
    std::string_view text;
    Code code;
    std::size_t offset;
  };
  const ErrorCase cases[] = {
      {"", Code::EndOfText, 0},
      {"[1", Code::EndOfText, 2},
      {"[1,", Code::EndOfText, 3},
      {"{", Code::EndOfText, 1},
      {R"({"a":)", Code::EndOfText, 5},
      {R"({"a")", Code::EndOfText, 4},
      {R"(["abc)", Code::EndOfText, 5},
      {R"("\u12)", Code::CutEscape, 1},
      {R"(["x\u00e)", Code::CutEscape, 3},
      {R"("\u12zz")", Code::BadEscape, 1},
      {R"("\u+123")", Code::BadEscape, 1},
  };
  for (const ErrorCase& c : cases) {
    const Json::Result result = Json::Deserialize(c.text);
    // Fatal on purpose: the lines below read the error, which must not happen when there is none.
    ASSERT_TRUE(result.error) << "text: " << c.text;
    EXPECT_EQ(result.error->code, c.code) << "text: " << c.text;
    EXPECT_EQ(result.error->offset, c.offset) << "text: " << c.text;
    EXPECT_FALSE(result.error->message.empty());
    EXPECT_TRUE(result.value.IsNull()) << "text: " << c.text;
  }
}

// With a comma as the decimal point in force, "2,5" must still be two elements and 1.5 must still
// be written with a point.
TEST(JsonRead, NumbersIgnoreTheRegionalDecimalPoint) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet, whose reference count starts at 0, and deletes it
  // with the last locale that uses it.
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new Comma));
  const Json::Result read = Json::Deserialize("[1.5, 2,5]");
  const std::string written = Json::Serialize(List{1.5, 0.25});
  // The old locale is restored before the checks, so neither their messages nor later tests run
  // under the changed one.
  std::locale::global(saved);
  EXPECT_EQ(read.value, (List{1.5, 2, 5}));
  EXPECT_EQ(written, "[1.5,0.25]");
}

struct WriteCase {
  Value value;
  std::string_view expected;
};

void ExpectWrites(const std::vector<WriteCase>& cases) {
  for (const WriteCase& c : cases) {
    EXPECT_EQ(Json::Serialize(c.value), c.expected) << "expected: " << c.expected;
  }
}

// A char becomes a text of one character, not the number of its code.
TEST(JsonWrite, WritesEachKindCompactly) {
  ExpectWrites({
      {nullptr, "null"},
      {true, "true"},
      {false, "false"},
      {15, "15"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {'x', "\"x\""},
      {List{}, "[]"},
      {Map{}, "{}"},
      {List{1, "a", Map{{"b", List{true, nullptr}}}}, R"([1,"a",{"b":[true,null]}])"},
  });
}

TEST(JsonWrite, AMapIsWrittenInTheOrderOfFirstInsertion) {
  Map map;
  map.Set("b", 1);
  map.Set("a", 2);
  map.Set("b", 3);
  EXPECT_EQ(Json::Serialize(map), R"({"b":3,"a":2})");
}

// The writer is stricter than JSON asks: 0x7F and everything beyond ASCII are escaped, in
// lower-case hex, while "/" stays as it is although the reader also accepts "\\/". U+1F600 takes
// two escapes, one for each UTF-16 unit.
TEST(JsonWrite, StringsArePureAsciiWithEscapesPerUtf16Unit) {
  ExpectWrites({
      {"\u00e9", R"("\u00e9")"},
      {"\t", R"("\t")"},
      {"/", R"("/")"},
      {"\"\\\b\f\n\r", R"("\"\\\b\f\n\r")"},
      {std::string(1, '\0'), R"("\u0000")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      {" ~", R"(" ~")"},
      {"\u20ac", R"("\u20ac")"},
      {"\U0001F600", R"("\ud83d\ude00")"},
      {"a\xFFz", R"("a\ufffdz")"},  // broken UTF-8 is written as the replacement character
      {"\xE2\x82", R"("\ufffd")"},
      {Map{{"k\u00e9y", 1}}, R"({"k\u00e9y":1})"},
  });
  // Long texts go out in slices; escapes across a slice boundary must survive.
  const std::string longText = Repeat("ab\u00e9\U0001F600\n", 3000);
  // Each piece is 9 bytes in memory and 22 characters when written, so the 27000 bytes become
  // 66000 characters and the two quotes.
  EXPECT_EQ(Json::Serialize(longText), "\"" + Repeat(R"(ab\u00e9\ud83d\ude00\n)", 3000) + "\"");
}

// Short texts are checked and copied a word at a time: a character to escape must be found
// wherever it falls, in a key or a value, in a built tree and in one read.
TEST(JsonWrite, ACharacterToEscapeIsFoundWhereverItFallsInAShortText) {
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\"", R"(\")"},         {"\\", R"(\\)"},
      {"\n", R"(\n)"},         {"\x01", R"(\u0001)"},
      {"\x1f", R"(\u001f)"},   {"\x7f", R"(\u007f)"},
      {"\u00e9", R"(\u00e9)"}, {"\U0001F600", R"(\ud83d\ude00)"},
  };
  // Lengths up to 18 go past two eight-byte words, so a character falls at the start, in the
  // middle and at the end of a word, and in the remainder after the last whole one.
  for (std::size_t length = 0; length <= 18; ++length) {
    const std::string plain(length, 'a');
    EXPECT_EQ(Json::Serialize(plain), "\"" + plain + "\"");
    for (const auto& [character, escape] : escapes) {
      // The character replaces as many plain bytes as it has itself, so the total stays at length;
      // characters longer than the text are skipped. With length 3, at 1 and a quote, the text is
      // a"a and the expected output is "a\"a".
      for (std::size_t at = 0; at + character.size() <= length; ++at) {
        std::string text = plain;
        text.replace(at, character.size(), character);
        const std::string expected = "\"" + plain.substr(0, at) + std::string(escape) +
                                     plain.substr(at + character.size()) + "\"";
        const Map built{{text, text}};
        const std::string written = Json::Serialize(built);
        ASSERT_EQ(written, "{" + expected + ":" + expected + "}")
            << "length " << length << " at " << at;
        // Writing the read-back tree covers texts held by a tree that came from the reader, not
        // just those of a built one.
        ASSERT_EQ(Json::Serialize(Json::Deserialize(written).value), written);
      }
    }
  }
}

TEST(JsonWrite, IntegersAreWrittenWholeAtEveryLength) {
  std::vector<std::int64_t> numbers = {0, std::numeric_limits<std::int64_t>::max()};
  std::mt19937_64 random(7);
  std::int64_t power = 1;
  for (int digits = 1; digits <= 19; ++digits) {
    // Around each power of ten the number of digits changes: 999, 1000 and 1001. The random part
    // is below power, so the sum stays under 2 * 10^18 and fits.
    numbers.insert(numbers.end(), {power - 1, power, power + 1,
                                   power + static_cast<std::int64_t>(random() % power)});
    // The last round uses 10^18; one more multiplication would give 10^19, which overflows a
    // signed 64-bit integer.
    if (digits < 19) power *= 10;
  }
  for (std::int64_t number : numbers) {
    // Negating is fine for every number in the list, as the least integer is not among them. It
    // has no positive counterpart, so it is checked by itself below.
    for (std::int64_t value : {number, -number}) {
      EXPECT_EQ(Json::Serialize(value), std::to_string(value));
    }
  }
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(Json::Serialize(least), std::to_string(least));
}

// A text past the writer's kept buffer is written in place in the string it returns, reserved
// from how far the writing has come: it must come out whole whether that guess is long or short.
TEST(JsonWrite, ALongTextComesOutWholeWhateverItsMembersLookLike) {
  auto record = [](int i) {
    return Map{{"game", "Train Arena"}, {"betAmount", i}, {"winAmount", i * 0.5}, {"n", List{}}};
  };
  auto recordText = [](int i) {
    return R"({"game":"Train Arena","betAmount":)" + std::to_string(i) + R"(,"winAmount":)" +
           Json::Serialize(i * 0.5) + R"(,"n":[]})";
  };
  const std::string big(300000, 'x');
  struct Case {
    const char* name;
    std::function<Value(int)> member;
    std::function<std::string(int)> text;
  };
  // The second case writes 40000 short numbers and then 100 texts of 300000 characters, about 30
  // MB; the third starts with four such texts and goes on with short numbers. The lambdas hold big
  // by reference, so it must outlive the table.
  const Case cases[] = {
      {"alike", [&](int i) { return Value(record(i)); }, recordText},
      {"longer later",  // a guess from the first members falls short
       [&](int i) { return i < 40000 ? Value(i) : Value(big); },
       [&](int i) { return i < 40000 ? std::to_string(i) : "\"" + big + "\""; }},
      {"shorter later",  // a guess from the first members is far too long
       [&](int i) { return i < 4 ? Value(big) : Value(i); },
       [&](int i) { return i < 4 ? "\"" + big + "\"" : std::to_string(i); }},
  };
  for (const Case& c : cases) {
    List list;
    std::string expected = R"({"status":1,"data":[)";
    for (int i = 0; i < 40100; ++i) {
      list.push_back(c.member(i));
      expected += (i ? "," : "") + c.text(i);
    }
    expected += "]}";
    const Map tree{{"status", 1}, {"data", std::move(list)}};
    const std::string written = Json::Serialize(tree);
    // Size comes first, and the texts are compared inside EXPECT_TRUE, because EXPECT_EQ would
    // print both of them, tens of megabytes, on a mismatch.
    ASSERT_EQ(written.size(), expected.size()) << c.name;
    EXPECT_TRUE(written == expected) << c.name;
    EXPECT_EQ(Json::Serialize(Json::Deserialize(written).value), written) << c.name;
    // A short text straight after a long one shows that nothing of the long one is left behind in
    // what the writer keeps between calls.
    EXPECT_EQ(Json::Serialize(List{1, "a"}), R"([1,"a"])") << "after " << c.name;
  }
}

// The point is what makes the reader choose floating point: 1.0 written as "1" would come back as
// an integer, which is not equal to it. This also holds before an exponent, hence "1.0e-6" and not
// "1e-6".
TEST(JsonWrite, FloatingPointNumbersAlwaysCarryAPoint) {
  ExpectWrites({
      {1.5, "1.5"},
      {1.0, "1.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {100.0, "100.0"},
      {123456.789, "123456.789"},
      {0.00001, "0.00001"},
      {1e-6, "1.0e-6"},
      {1.5e-7, "1.5e-7"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1.0e21"},
      {123456789012345680.0, "123456789012345680.0"},
      {5e-324, "5.0e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  });
}

// 1e23 has no exact double, yet it must come out as "1.0e23" and not with a tail such as
// 9.999999999999999e22. 0x1p-20 is a case where all fourteen digits are needed.
TEST(JsonWrite, ShortDecimalsAreWrittenWithTheirOwnDigits) {
  ExpectWrites({
      {0.1, "0.1"},
      {2.5, "2.5"},
      {19.99, "19.99"},
      {36.5, "36.5"},
      {0.05, "0.05"},
      {99.9, "99.9"},
      {-0.45, "-0.45"},
      {20.0, "20.0"},
      {1000.0, "1000.0"},
      {120000000000000000000.0, "120000000000000000000.0"},
      {1e21, "1.0e21"},
      {1.2e21, "1.2e21"},
      {0.0000123, "0.0000123"},
      {1.23e-6, "1.23e-6"},
      {1e-5, "0.00001"},
      {1e23, "1.0e23"},
      {0x1p-20, "9.5367431640625e-7"},
      {5e-324, "5.0e-324"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
  });
}

// A float must be shortened as a float. Widened to double first, 0.1f would be written as
// 0.10000000149011612.
TEST(JsonWrite, A32BitFloatIsWrittenInItsOwnShortestForm) {
  ExpectWrites({
      {0.1f, "0.1"},
      {1.0f, "1.0"},
      {-2.5f, "-2.5"},
      {3.4028235e38f, "3.4028235e38"},
      {1.0e-45f, "1.0e-45"},
      {std::numeric_limits<float>::infinity(), "null"},
  });
}

// JSON has no notation for infinity or NaN. Within a list the null keeps the element's place, so
// the positions of the others stay the same.
TEST(JsonWrite, AFloatingPointNumberThatIsNotFiniteIsNull) {
  ExpectWrites({
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {List{1, std::nan("")}, "[1,null]"},
  });
}

TEST(JsonWrite, DoublesTakeTheFewestDigitsThatReadBackAsTheSameNumber) {
  std::mt19937_64 random(20240229);
  int checked = 0;
  while (checked < 200000) {
    const double number = std::bit_cast<double>(random());
    // Infinities and NaNs are skipped before counting, so 200000 finite numbers are checked; they
    // would be written as "null" and fail the search for a point.
    if (!std::isfinite(number)) continue;
    ++checked;
    const std::string written = Json::Serialize(number);
    ASSERT_NE(written.find('.'), std::string::npos) << written;
    double back = 0;
    const auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), back);
    // The end must be reached as well: from_chars also succeeds on a valid beginning and would let
    // stray characters after it pass.
    ASSERT_TRUE(ec == std::errc() && end == written.data() + written.size()) << written;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(number)) << written;
    // The library's shortest form, as significant digits, must equal ours.
    char shortest[32];
    // to_chars writes no terminating NUL, so the text is bounded by this pointer. The longest
    // shortest form, such as -2.2250738585072014e-308, has 24 characters and fits in the 32.
    const char* last =
        std::to_chars(shortest, shortest + sizeof shortest, number, std::chars_format::scientific)
            .ptr;
    // Drops sign, point, exponent and outer zeros, so that different layouts of one number agree:
    // "1500.0" and "1.5e+03" both become "15".
    auto digits = [](std::string_view text) {
      std::string kept;
      for (char c : text.substr(0, text.find('e'))) {
        if (c >= '0' && c <= '9' && !(kept.empty() && c == '0')) kept += c;
      }
      while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
      return kept;
    };
    ASSERT_EQ(digits(written), digits({shortest, static_cast<std::size_t>(last - shortest)}))
        << written << " vs " << std::string_view(shortest, last - shortest);
  }
}

// The text the writer must give for a double, laid out from the library's shortest digits: plain
// from 1e-5 up to 1e21, else d.ddde±x, always with a ".".
std::string ShortestText(double number) {
  char text[32];
  const char* last =
      std::to_chars(text, text + sizeof text, number, std::chars_format::scientific).ptr;
  const std::string_view scientific(text, last - text);
  std::string digits;
  for (char c : scientific.substr(0, scientific.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // One digit is kept even if it is a zero, so 0.0 yields "0" and is laid out as "0.0" below.
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  const int exponent = std::stoi(std::string(scientific.substr(scientific.find('e') + 1)));
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  const std::string sign = std::signbit(number) ? "-" : "";
  // 1e20 has point 21 and stays plain, 1e21 has 22 and takes an exponent. At the small end 1e-5
  // has point -4 and stays plain, 1e-6 has -5 and does not.
  if (point > 21 || point < -4) {
    return sign + digits[0] + "." + (length == 1 ? "0" : digits.substr(1)) + "e" +
           std::to_string(exponent);
  }
  // For 1e-5 this gives "0.", four zeros and "1".
  if (point <= 0) return sign + "0." + std::string(-point, '0') + digits;
  // 1234.5 has the digits 12345 and point 4, so it is split into "1234" and "5"; 1500 has the
  // digits 15 and also point 4, and the last line pads it with two zeros to "1500.0".
  if (point < length) return sign + digits.substr(0, point) + "." + digits.substr(point);
  return sign + digits + std::string(point - length, '0') + ".0";
}

// Byte for byte against the library's shortest form, over doubles of every kind: any bits, short
// decimals of every size, whole numbers, and the neighbours of powers of ten and of two.
TEST(JsonWrite, EveryDoubleIsWrittenAsTheLibrarysShortestFormLaidOut) {
  std::mt19937_64 random(20251225);
  std::vector<double> numbers;
  for (int i = 0; i < 100000; ++i) {
    const double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) numbers.push_back(any);
    // A decimal of one to seven significant digits, read as the library reads it.
    const std::string decimal = std::to_string(1 + random() % 9999999) + "e" +
                                std::to_string(static_cast<int>(random() % 660) - 340);
    double read = 0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), read);
    // When the decimal is out of range from_chars leaves read at 0, and the test against 0 drops
    // it.
    if (std::isfinite(read) && read != 0) numbers.push_back(read);
    // The shift by 0 to 63 bits gives whole numbers of every size, where unshifted ones would
    // nearly all be close to 2^64.
    numbers.push_back(static_cast<double>(random() >> (random() % 64)));
  }
  for (int exponent = -323; exponent <= 308; ++exponent) {
    const double power = std::pow(10.0, exponent);
    numbers.insert(numbers.end(), {power, std::nextafter(power, 0.0),
                                   std::nextafter(power, HUGE_VAL), std::ldexp(1.0, exponent)});
  }
  // Runs from the smallest subnormal, 2^-1074, to the largest power of two, 2^1023. At most powers
  // of two the gap to the next double below is half the gap above, which is where a
  // shortest-digits method easily picks a wrong digit.
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    numbers.insert(numbers.end(), {power, std::nextafter(power, 0.0)});
  }
  for (double number : numbers) {
    for (double value : {number, -number}) {
      ASSERT_EQ(Json::Serialize(value), ShortestText(value)) << std::bit_cast<std::uint64_t>(value);
    }
  }
}

TEST(JsonRoundTrip, AWrittenTreeReadsBackEqual) {
  const Value tree = Map{
      {"name", "Aarav \u00e9\U0001F600 \"quoted\" \\ / \t"},
      {"numbers",
       List{0, -1, std::numeric_limits<std::int64_t>::max(), 0.1, -2.5e-300, 1e300, 1.0, 3e21}},
      {"flags", List{true, false, nullptr}},
      {"nested", Map{{"empty list", List{}}, {"empty map", Map{}}, {"", ""}}},
  };
  const std::string text = Json::Serialize(tree);
  const Json::Result back = Json::Deserialize(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.value, tree) << text;
  // Comparing the texts as well catches what equality of values might let through, such as a
  // changed order of members.
  EXPECT_EQ(Json::Serialize(back.value), text);
}

// This holds for texts already in the writer's own form: no spaces and numbers in shortest form.
// "1.50", for one, would come back as "1.5".
TEST(JsonRoundTrip, ACompactTextIsWrittenBackAsItWas) {
  for (std::string_view text : {
           R"({"status":1,"data":[{"game":"Arena","betAmount":20,"winAmount":36.5}]})",
           R"([[],{},[[{}]],"",0,-0.5])",
       }) {
    EXPECT_EQ(Json::Serialize(Json::Deserialize(text).value), text);
  }
}

TEST(JsonDeep, HundredThousandOpenBracketsAreAParseErrorNotACrash) {
  const Json::Result open = Json::Deserialize(Repeat("[", kDeep));
  ASSERT_TRUE(open.error);
  // The error lies at the very end of the text, so all the brackets were taken before the reader
  // gave up.
  EXPECT_EQ(open.error->offset, static_cast<std::size_t>(kDeep));
  EXPECT_TRUE(Json::Deserialize(Repeat("[", kDeep) + " ").value.IsNull());
  EXPECT_TRUE(Json::Deserialize(Repeat(R"({"a":)", kDeep)).error);
}

TEST(JsonDeep, DeeplyNestedDocumentsAreReadWrittenCopiedComparedAndDestroyed) {
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{R"({"a":)", "}"}}) {
    const std::string text = Repeat(open, kDeep) + "1" + Repeat(close, kDeep);
    Json::Result result = Json::Deserialize(text);
    ASSERT_TRUE(result) << open;
    EXPECT_EQ(Json::Serialize(result.value), text);
    Value copy = result.value;
    EXPECT_EQ(copy, result.value);
    // The copy is compared after this, so it must not lean on the nodes of the tree just
    // destroyed; it is itself destroyed at the end of the round.
    result.value = nullptr;  // destroys the original tree
    EXPECT_NE(copy, result.value);
  }
}

// The shape that overflows the stack of a reader that builds recursively: the reader here takes
// it whole, at any depth, so it needs no nesting limit.
TEST(JsonDeep, ADeepMemberFollowedByAnotherIsReadWrittenAndCopied) {
  const std::string text = R"({"a":)" + Repeat("[", kDeep) + Repeat("]", kDeep) + R"(,"status":1})";
  Json::Result result = Json::Deserialize(text);
  ASSERT_TRUE(result);
  EXPECT_EQ(Json::Serialize(result.value), text);
  Value copy = result.value;
  ASSERT_NE(copy.GetMap(), nullptr);
  EXPECT_EQ(*copy.Find("status"), Value(1));
  EXPECT_EQ(copy, result.value);
}

TEST(JsonDeep, ABuiltTreeOfHundredThousandLevelsIsWrittenAndDestroyed) {
  Value tree = List{};
  Value* innermost = &tree;
  for (int i = 0; i < kDeep; ++i) {
    // Each list and each map gets exactly one entry, so no later insertion moves the value that
    // innermost points to. Adding a second entry to one already passed could leave the pointer
    // dangling.
    innermost->GetList()->push_back(Map{});
    innermost = &innermost->GetList()->back().GetMap()->Set("k", List{});
  }
  const std::string text = Json::Serialize(tree);
  // Each level adds {"k":[]}, 8 characters, around or inside the rest, and the outermost list adds
  // 2: 800002 in all.
  EXPECT_EQ(text.size(), static_cast<std::size_t>(kDeep) * 8 + 2);
  EXPECT_EQ(Json::Deserialize(text).value, tree);
}

// Asking for the wrong kind gives null or nothing and converts nothing: an integer is not offered
// as a double. Find on a value that is no map is also null, so callers may ask without checking
// the kind first.
TEST(JsonValue, AccessorsAnswerOnlyForTheirOwnKind) {
  const Value number = 5;
  EXPECT_TRUE(number.IsInt());
  EXPECT_EQ(*number.GetInt(), 5);
  EXPECT_EQ(number.GetDouble(), nullptr);
  EXPECT_FALSE(number.GetText());
  EXPECT_EQ(number.GetMap(), nullptr);
  EXPECT_EQ(number.Find("a"), nullptr);
  EXPECT_NE(Value(1), Value(1.0));  // an integer is never equal to a floating-point number
  EXPECT_NE(Value("1"), Value(1));

  const Value map = Map{{"a", List{1, "x"}}};
  ASSERT_NE(map.Find("a"), nullptr);
  EXPECT_EQ(*map.Find("a"), (List{1, "x"}));
  EXPECT_EQ(map.Find("b"), nullptr);
}

TEST(JsonValue, AMapFindsEveryKeyAtAnySize) {
  Map map;
  for (int i = 0; i < 200; ++i) {
    map.Set("key" + std::to_string(i), i);
    // After each insertion every 17th key is looked up again, so a lookup that breaks when the map
    // reaches a certain size fails at that size, at little cost.
    for (int j = 0; j <= i; j += 17) {
      const Value* found = map.Find("key" + std::to_string(j));
      ASSERT_NE(found, nullptr) << "size " << i + 1 << ", key " << j;
      EXPECT_EQ(*found->GetInt(), j);
    }
    EXPECT_EQ(map.Find("key" + std::to_string(i + 1)), nullptr);
  }
  map.Set("key3", "replaced");
  EXPECT_EQ(map.size(), 200u);
  EXPECT_EQ((map.begin() + 3)->second, Value("replaced"));

  Map copy = map;  // the copy builds its own index
  EXPECT_EQ(*copy.Find("key150")->GetInt(), 150);
  EXPECT_EQ(Map({{"a", 1}, {"a", 2}}), Map({{"a", 2}}));
}

TEST(JsonValue, ACopyIsIndependentOfItsOriginal) {
  Value original = Map{{"list", List{1, 2}}};
  Value copy = original;
  // The change is made in the nested list, so it would show in the original if the copy had shared
  // anything below the top level.
  copy.GetMap()->Find("list")->GetList()->push_back(3);
  EXPECT_EQ(Json::Serialize(original), R"({"list":[1,2]})");
  EXPECT_EQ(Json::Serialize(copy), R"({"list":[1,2,3]})");
}

// A read tree lives in its Result's store; what leaves it, or is changed, is a tree of its own.
TEST(JsonValue, AReadTreeCanBeCopiedMovedAndChangedAfterItsResultIsGone) {
  const std::string text =
      R"({"name":"a text longer than inline","list":[1,"two",{"k":null}],"n":1.5})";
  const Value expected = Map{{"name", "a text longer than inline"},
                             {"list", List{1, "two", Map{{"k", nullptr}}}},
                             {"n", 1.5}};
  // Declared outside the block so that they outlive read and again; whatever still pointed into
  // those results would dangle in the checks below.
  Value copied, moved, part;
  Json::Result kept;
  {
    Json::Result read = Json::Deserialize(text);
    copied = read.value;
    part = *read.value.Find("list");
    Json::Result again = read;  // a copy of the result holds a copy of the tree
    kept = std::move(read);
    // Only the value is taken, not the result that holds it, so the tree must survive the end of
    // again. The source is left as null.
    moved = std::move(again.value);
    EXPECT_TRUE(again.value.IsNull());
  }
  EXPECT_EQ(copied, expected);
  EXPECT_EQ(moved, expected);
  EXPECT_EQ(kept.value, expected);
  EXPECT_EQ(part, (List{1, "two", Map{{"k", nullptr}}}));

  // kept is changed while it still holds a tree that came from the reader, with a replaced text
  // and a grown list; moved must not change with it.
  kept.value.GetMap()->Set("name", "changed");
  kept.value.GetMap()->Find("list")->GetList()->push_back(3);
  EXPECT_EQ(Json::Serialize(kept.value),
            R"({"name":"changed","list":[1,"two",{"k":null},3],"n":1.5})");
  EXPECT_EQ(Json::Serialize(moved), text);
}

TEST(JsonValue, AReadMapFindsEveryKeyAtAnySize) {
  for (int size : {0, 1, 8, 9, 100}) {
    std::string text = "{";
    for (int i = 0; i < size; ++i)
      text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "}";
    const Json::Result read = Json::Deserialize(text);
    // A reference into read, so read has to stay alive as long as map is used.
    const Value& map = read.value;
    ASSERT_TRUE(map.IsMap()) << text;
    EXPECT_EQ(map.GetMap()->size(), static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
      const Value* found = map.Find("key" + std::to_string(i));
      ASSERT_NE(found, nullptr) << "size " << size << ", key " << i;
      EXPECT_EQ(*found->GetInt(), i);
    }
    EXPECT_EQ(map.Find("key" + std::to_string(size)), nullptr);
    // "ke" begins every key of the map, so it is found by mistake if a lookup compares only the
    // length of the text asked for.
    EXPECT_EQ(map.Find("ke"), nullptr);
  }
}

TEST(JsonValue, AValueCanTakeAPartOfItsOwnTree) {
  Value tree = List{List{"inner", List{1}}, 2};
  // The source lies inside the tree being replaced, so the assignment must secure it before the
  // old tree is freed. The tree goes from [["inner",[1]],2] to ["inner",[1]] by copy and then to
  // [1] by move; the map below does the same.
  tree = (*tree.GetList())[0];
  EXPECT_EQ(tree, (List{"inner", List{1}}));
  tree = std::move((*tree.GetList())[1]);
  EXPECT_EQ(tree, (List{1}));
  Map map{{"a", Map{{"b", 1}}}};
  map = *map.Find("a")->GetMap();
  EXPECT_EQ(map, (Map{{"b", 1}}));
}

}  // namespace

}  // namespace fpsclient
