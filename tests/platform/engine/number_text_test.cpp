/*
 * Checks conversion between numbers and text through two tables: ParseInt either accepts the whole
 * string as an int or gives no value, and WholeNumberText rounds a double to digits without a
 * fraction or exponent.
 */
#include "fpsclient/platform/engine/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace fpsclient {

namespace {

struct Case {
  const char* text;
  std::optional<int> value;
};

TEST(ParseIntTest, ReadsDecimal32BitIntegersWithSpacesAndOneSign) {
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int and the
  // minus sign applies only after the literal is read.
  const Case cases[] = {
      {"42", 42},
      {" 42 ", 42},
      {"\t-7\n", -7},
      {"+5", 5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1 2", std::nullopt},
      {"4x", std::nullopt},
      {"0x10", std::nullopt},
      {"1.0", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ParseInt(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

TEST(WholeNumberTextTest, RoundsToTheNearestWholeNumberAndZeroHasNoSign) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {-0.4, "0"},
      {0.4, "0"},
      {-0.5, "0"},  // halves go to the even neighbour
      {0.5, "0"},
      {1.5, "2"},
      {5, "5"},
      {-3, "-3"},
      {57.9, "58"},
      {-2147483649.0, "-2147483649"},
      {1.0e15, "1000000000000000"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(engine::WholeNumberText(value), text) << "value " << value;
  }
  // The largest double is about 1.8e308, which takes 309 digits when written out in full.
  EXPECT_EQ(engine::WholeNumberText(std::numeric_limits<double>::max()).size(), 309u);
}

}  // namespace

}  // namespace fpsclient
