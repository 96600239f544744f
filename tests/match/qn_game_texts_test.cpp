/*
 * Pins the contents of the shared table of game texts and the default field values of the
 * localization component. The table is a single mutable object returned by Get, so a change made
 * through one reference is seen through the next. Tests compare selected texts character for
 * character, check the list of random names as a whole, and read a freshly constructed component.
 */
#include "fpsclient/match/qn_game_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "fpsclient/match/qn_localization_ui.h"

namespace fpsclient {

namespace {

// Holds a reference into the shared table, so the comparison reads the live text and not a copy.
struct TextCase {
  const char* member;
  const std::string& actual;
  const char* expected;
};

TEST(GameTextsTest, TextsKeepTheGamesSpellingMarkupLineBreaksAndQuotes) {
  const qn_GameTexts& t = qn_GameTexts::Get();
  // Markup, line breaks, odd spellings and the trailing space in "Join in " are all part of the
  // expected value. Tidying one of these texts in the table makes this test fail.
  const TextCase cases[] = {
      {"PlayerStart", t.PlayerStart, "PLAYER STAR:\n<size=9><color=black>{0}</color></size>"},
      {"HeatShotBonus", t.HeatShotBonus, "HeadShot Bonus"},
      {"JoinIn", t.JoinIn, "Join in "},
      {"GRPlayerWinning", t.GRPlayerWinning,
       "PLAYER WINNING:\n<size=10><color=black>{0} | {1}/{2}</color></size>"},
      {"DisconnectCause", t.DisconnectCause,
       "<size=25><b>OPPS!</b></size>\nCOULD NOT CONNECT TO THE SERVER.\nCAUSE: {0}"},
      {"OpenChatStart", t.OpenChatStart, "[Server]: Press 'T' or 'Y' for open chat box"},
      {"KickQuestion", t.KickQuestion, "KICK '{0}'?"},
      {"Spectating", t.Spectating, "Spectating"},
      {"ServerMesagge", t.ServerMesagge, "[Server]"},
      {"ConnectingToGameServer", t.ConnectingToGameServer, "CONNECTING TO TARV SERVER..."},
      {"PickUpWeapon", t.PickUpWeapon, "Press [E] for pick up <color=#70ABFF>{0}</color>"},
      {"TotalScore", t.TotalScore, "Total Score"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.member;
  EXPECT_EQ(t.AntiStropicOptions,
            (std::array<std::string, 3>{"Disable", "Enable", "Force Enable"}));
}

TEST(GameTextsTest, TheTableIsOneAndItsTextsCanBeRewritten) {
  qn_GameTexts& t = qn_GameTexts::Get();
  // The table outlives the test, so the original text is saved here and put back below; tests that
  // run later in the same process would otherwise see the changed one.
  const std::string kept = t.RespawnIn;
  t.RespawnIn = "BACK IN: {0}";
  EXPECT_EQ(qn_GameTexts::Get().RespawnIn, "BACK IN: {0}");
  t.RespawnIn = kept;
  EXPECT_EQ(&qn_GameTexts::Get().RandomNames, &t.RandomNames);
}

TEST(GameTextsTest, RandomNamesAre87DistinctShortLatinNames) {
  const auto& names = qn_GameTexts::Get().RandomNames;
  ASSERT_EQ(names.size(), 87u);
  // The set drops duplicates, so a size equal to the list's proves that no name occurs twice.
  std::set<std::string_view> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), 87u);
  for (std::string_view name : names) {
    EXPECT_TRUE(!name.empty() && name.size() <= 12) << name;
    // Explicit ranges keep the check to unaccented letters whatever the locale, and also rule out
    // spaces, digits and hyphens.
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    })) << name;
  }
}

TEST(LocalizationUITest, ComesWithTheScreensDefaults) {
  const qn_LocalizationUI ui;
  EXPECT_EQ(ui.StringID, "");
  EXPECT_TRUE(ui.StringIDs.empty());
  EXPECT_EQ(ui.ExtraString, "");
  EXPECT_EQ(ui.m_UIType, qn_LocalizationUI::UIType::Text);
  // The number itself is pinned, so reordering the enumerators shows up here.
  EXPECT_EQ(static_cast<int>(qn_LocalizationUI::UIType::DropDown), 1);
  EXPECT_EQ(ui.StringCase, 0);
  EXPECT_FALSE(ui.Plural || ui.Extra || ui.FormatedText || ui.ManuallyAssignId);
  EXPECT_EQ(ui._arrayID, 0);
}

}  // namespace

}  // namespace fpsclient
