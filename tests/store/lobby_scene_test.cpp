// The armory as the lobby scene lays it out: the game's own weapons.

#include <gtest/gtest.h>

#include "kit/game_data.h"
#include "scenes/scenes.h"
#include "store/armory_fixture.h"

namespace {

class LobbySceneTest : public armory_test::ArmoryTest {};

TEST_F(LobbySceneTest, EverySlotOffersThreeWeaponsOfTheWeaponListWithTheirStatistics) {
  engine().SetBuildList(GameScenes());
  ASSERT_TRUE(engine().LoadScene(std::string("Lobby")));
  engine::RunFrames(engine(), 2);
  auto* armory = engine().FindObjectOfType<qn_WeaponsLoadout>(/*includeInactive=*/true);
  ASSERT_NE(armory, nullptr);
  ASSERT_EQ(armory->weaponTypePanel.size(), 3u);
  for (engine::GameObject* panel : armory->weaponTypePanel) {
    EXPECT_GE(panel->childCount(), 3u) << panel->name;
    for (const auto& tile : panel->children()) {
      const std::string& key = tile->name;
      const std::string name = key.substr(key.find('_') + 1, key.find('#') - key.find('_') - 1);
      const GunInfo* gun =
          kit::GameData::Instance()->GetWeapon(std::stoi(key.substr(key.find('#') + 1)));
      ASSERT_NE(gun, nullptr) << key;
      EXPECT_EQ(gun->name, name) << key;
      int details = 0;
      for (const GunsDetail& d : armory->gunDetails)
        details += d.name == name ? 1 : 0;
      EXPECT_EQ(details, 1) << key;
    }
  }
  EXPECT_EQ(armory->purchasedList,
            (std::vector<std::string>{"r_Viper#0", "p_Hornet#8", "s_Frag Kit#6"}));
  ASSERT_EQ(armory->priceList.size(), armory->buyingList.size());
  for (int price : armory->priceList)
    EXPECT_GT(price, 0);
}

}  // namespace
