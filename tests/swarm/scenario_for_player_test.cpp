// Each player's own scenario: its index in place of the marks in the keys and texts, the rest
// as written.

#include <gtest/gtest.h>

#include <string>

#include "fpsclient/swarm/swarm.h"

namespace fpsclient::swarm {

namespace {

TEST(ScenarioForPlayerTest, MarksInTextsAndKeysBecomeThePlayersIndex) {
  struct Case {
    std::uint64_t player;
    const char* text;
    const char* typed;  // into the field, as the player's scenario has it
  };
  const Case cases[] = {
      {7, "{player}", "7"},
      {7, "90{player:8}", "9000000007"},
      {123456, "p{player:3}", "p123456"},  // wider than its digits: the whole index
      {0, "{player:2}-{player}", "00-0"},
      {42, "user{player}@example.com", "user42@example.com"},
      {5, "{player", "{player"},          // no closing brace
      {5, "{player:x}", "{player:x}"},    // no digits
      {5, "{players}", "{players}"},      // another word
      {5, "{{player}}", "{5}"},           // the braces around it stay
      {5, "{player:99}", "{player:99}"},  // more digits than any index
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string(R"({"steps": [{"type": {"field": ")") + c.text + R"("}}]})";
    auto scenario = ScenarioForPlayer(text, c.player);
    ASSERT_TRUE(scenario) << c.text << ": " << scenario.error().message;
    auto* type = std::get_if<steps::Type>(&scenario->steps.at(0));
    ASSERT_NE(type, nullptr) << c.text;
    EXPECT_EQ(type->fields.at(0).second, c.typed) << "player " << c.player << ", " << c.text;
  }
}

TEST(ScenarioForPlayerTest, KeysOfGivenAndOfStepsAreReplacedToo) {
  auto scenario = ScenarioForPlayer(R"({
      "given": {"restPlayers": [{"phone": "90{player:8}", "password": "pw-{player}"}],
                "settings": {"note-{player}": "{player}"}},
      "steps": [{"stored": {"note-{player}": "{player}"}}, {"say": "plain text"}]})",
                                    3);
  ASSERT_TRUE(scenario) << scenario.error().message;
  EXPECT_EQ(scenario->fixtures["restPlayers"][0]["phone"], "9000000003");
  EXPECT_EQ(scenario->fixtures["restPlayers"][0]["password"], "pw-3");
  ASSERT_EQ(scenario->settings.values.size(), 1u);
  EXPECT_EQ(scenario->settings.values[0].first, "note-3");
  auto* stored = std::get_if<steps::Stored>(&scenario->steps.at(0));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->values.at(0).first, "note-3");
  EXPECT_EQ(WrittenStep(scenario->steps.at(1)).dump(), R"({"say":"plain text"})");
}

TEST(ScenarioForPlayerTest, AScenarioThatDoesNotReadIsMalformed) {
  for (const char* text : {"{", R"({"steps": [{"jump": 1}]})", "[]"}) {
    auto scenario = ScenarioForPlayer(text, 1);
    ASSERT_FALSE(scenario) << text;
    EXPECT_EQ(scenario.error().code, engine::ErrorCode::Malformed) << text;
  }
}

}  // namespace

}  // namespace fpsclient::swarm
