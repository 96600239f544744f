#include "platform/engine/number_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;
  std::optional<int> value;
};

TEST(ParseIntTest, ReadsDecimal32BitIntegersWithSpacesAndOneSign) {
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

}  // namespace
