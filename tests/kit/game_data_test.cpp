/*
 * Loads GameData from a JSON asset and checks its fields and the weapon lookup. A test uses the
 * game's own asset or puts another in place with UseResources before it calls Instance(), which
 * gives null when the asset does not read. The object is shared within a run: a change shows in
 * later Instance() calls and is gone after Restart().
 */
#include "fpsclient/kit/game_data.h"

#include <gtest/gtest.h>

#include "support/kit_fixture.h"

namespace fpsclient {

namespace {

using kit::GameData;
using kit::StaffRole;
using kit_test::KitTest;

class GameDataTest : public KitTest {};

TEST_F(GameDataTest, TheGamesAssetGivesVersionStartingCoinsAndNoStaff) {
  GameData* data = GameData::Instance();
  ASSERT_NE(data, nullptr);
  // Only loose bounds are checked here, so the asset's version and coin count can change without
  // breaking the test.
  EXPECT_FALSE(data->gameVersion.empty());
  EXPECT_GT(data->startingCoins, 0);
  EXPECT_TRUE(data->staff.empty());
  EXPECT_FALSE(data->localPlayerStaff);
}

TEST_F(GameDataTest, StaffEntriesAreReadWithRoleAndColour) {
  UseResources({{"GameData", R"({"gameVersion": "2.1", "startingCoins": 250, "staff": [
      {"userName": "Lead", "role": "Admin", "color": [1, 0, 0, 1]},
      {"userName": "Mod", "role": "Moderator"}]})"}});
  GameData* data = GameData::Instance();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->gameVersion, "2.1");
  EXPECT_EQ(data->startingCoins, 250);
  ASSERT_EQ(data->staff.size(), 2u);
  EXPECT_EQ(data->staff[0], (kit::StaffEntry{"Lead", StaffRole::Admin, {1, 0, 0, 1}}));
  // This entry has no "color" and still reads, so the colour is optional.
  EXPECT_EQ(data->staff[1].role, StaffRole::Moderator);
}

TEST_F(GameDataTest, TheWeaponListFindsEachGunByItsID) {
  UseResources({{"GameData", R"({"weapons": [{"gunID": 8, "name": "Hornet", "picture": "hornet"},
      {"gunID": 0, "name": "Viper"}]})"}});
  // Gun 8 comes first in the list and gun 0 second, so a lookup by position would fail. A missing
  // picture reads as empty text, and an unknown ID gives null, which callers must check for.
  GameData* data = GameData::Instance();
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->GetWeapon(8), nullptr);
  EXPECT_EQ(data->GetWeapon(8)->name, "Hornet");
  EXPECT_EQ(data->GetWeapon(8)->picture, "hornet");
  EXPECT_EQ(data->GetWeapon(0)->picture, "");
  EXPECT_EQ(data->GetWeapon(3), nullptr);
}

TEST_F(GameDataTest, AnAssetThatDoesNotReadGivesNoGameData) {
  // Each asset breaks one rule: a top level that is not an object, text for a number, an unknown
  // role, a colour of two numbers, a gunID given as text, and a gunID used twice. One bad entry
  // costs the whole asset: gun A is not kept when B repeats its ID 1.
  const char* assets[] = {
      R"([1, 2])",
      R"({"startingCoins": "many"})",
      R"({"staff": [{"userName": "X", "role": "Owner"}]})",
      R"({"staff": [{"userName": "X", "role": "Admin", "color": [1, 0]}]})",
      R"({"weapons": [{"gunID": "1", "name": "A"}]})",
      R"({"weapons": [{"gunID": 1, "name": "A"}, {"gunID": 1, "name": "B"}]})",
  };
  for (const char* asset : assets) {
    UseResources({{"GameData", asset}});
    EXPECT_EQ(GameData::Instance(), nullptr) << asset;
  }
}

TEST_F(GameDataTest, ChangesLastForTheRunAndNotIntoTheNext) {
  GameData::Instance()->staff.push_back({"Boss", StaffRole::Admin, {1, 0, 0, 1}});
  EXPECT_EQ(GameData::Instance()->staff.size(), 1u);
  Restart();
  EXPECT_TRUE(GameData::Instance()->staff.empty());
}

}  // namespace

}  // namespace fpsclient
