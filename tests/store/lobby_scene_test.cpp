// The armory as the lobby scene lays it out: the game's own weapons; the windows and popups over
// the lobby, each covering what it is opened over.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fpsclient/kit/game_data.h"
#include "fpsclient/platform/engine/tap_check.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/scenes/scenes.h"
#include "store/armory_fixture.h"

namespace fpsclient {

namespace {

class LobbySceneTest : public armory_test::ArmoryTest {};

TEST_F(LobbySceneTest, EverySlotOffersThreeWeaponsOfTheWeaponListWithTheirStatistics) {
  engine().SetBuildList(GameScenes());
  ASSERT_TRUE(engine().LoadScene(std::string("Lobby")));
  engine::RunFrames(engine(), 2);
  // The search includes inactive objects, so the armory is found without its window having been
  // opened first.
  auto* armory = engine().FindObjectOfType<qn_WeaponsLoadout>(/*includeInactive=*/true);
  ASSERT_NE(armory, nullptr);
  ASSERT_EQ(armory->weaponTypePanel.size(), 3u);
  for (const engine::Ref<engine::GameObject>& panel : armory->weaponTypePanel) {
    EXPECT_GE(panel->childCount(), 3u) << panel->name;
    for (const auto& tile : panel->children()) {
      const std::string& key = tile->name;
      // In a key such as "r_Viper#0" the underscore is at 1 and the hash at 7, so the five
      // characters from 2 give "Viper", and the text after the hash gives the ID 0.
      const std::string name = key.substr(key.find('_') + 1, key.find('#') - key.find('_') - 1);
      const GunInfo* gun =
          kit::GameData::Instance()->GetWeapon(std::stoi(key.substr(key.find('#') + 1)));
      ASSERT_NE(gun, nullptr) << key;
      EXPECT_EQ(gun->name, name) << key;
      // The armory matches statistics by name and lets the last match win, so a duplicate would
      // silently replace the right values; hence exactly one entry, not at least one.
      int details = 0;
      for (const GunsDetail& d : armory->gunDetails)
        details += d.name == name ? 1 : 0;
      EXPECT_EQ(details, 1) << key;
    }
  }
  EXPECT_EQ(armory->purchasedList,
            (std::vector<std::string>{"r_Viper#0", "p_Hornet#8", "s_Frag Kit#6"}));
  // The two lists run in parallel: the price at an index belongs to the key at the same index, so
  // they must have one length.
  ASSERT_EQ(armory->priceList.size(), armory->buyingList.size());
  for (int price : armory->priceList)
    EXPECT_GT(price, 0);
}

TEST_F(LobbySceneTest, AWindowCoversTheLobbyAndAPopupTheWindowItIsShownOver) {
  engine().SetBuildList(GameScenes());
  ASSERT_TRUE(engine().LoadScene(std::string("Lobby")));
  engine::RunFrames(engine(), 2);
  // Every case switches each of these panels on or off, so nothing left open by an earlier case
  // can cover a button in a later one. A panel that a case names must be listed here too, or it
  // would not be shown.
  const std::vector<std::string> panels = {
      "armoryWindow",      "notEnoughCoins",      "shopWindow",       "loadingOverlay",
      "notificationPanel", "ProfileWindow",       "ChangeNameWindow", "SettingsWindow",
      "SuccessWindow",     "RankingWindow/Window"};
  struct Case {
    std::vector<std::string> shown;
    const char* button;
    const char* coveredBy;  // nullptr: the tap reaches the button
  } cases[] = {
      {{}, "ShowShop", nullptr},
      {{"shopWindow"}, "ShowArmory", "shopWindow"},
      {{"shopWindow"}, "shopWindow/CloseWindows", nullptr},
      {{"shopWindow", "loadingOverlay"}, "shopWindow/CloseWindows", "loadingOverlay"},
      {{"shopWindow", "notificationPanel"}, "shopWindow/CloseWindows", nullptr},
      {{"armoryWindow"}, "ShowShop", "armoryWindow"},
      {{"armoryWindow"}, "WeaponTypeSelector(2)", nullptr},
      {{"armoryWindow", "notEnoughCoins"}, "WeaponTypeSelector(2)", "notEnoughCoins"},
      {{"armoryWindow", "notEnoughCoins"}, "CloseNotEnoughCoins", nullptr},
      // The profile bar opens and closes the windows of the profile, so it stays above them.
      {{"ProfileWindow"}, "ShowArmory", "ProfileWindow"},
      {{"ProfileWindow"}, "OnProfile", nullptr},
      {{"ProfileWindow"}, "OnSettings", nullptr},
      {{"ProfileWindow", "ChangeNameWindow"}, "ChangeName", nullptr},
      {{"ProfileWindow", "ChangeNameWindow"}, "OnSettings", nullptr},
      {{"ProfileWindow", "SuccessWindow"}, "OnSettings", "SuccessWindow"},
      {{"ProfileWindow", "SuccessWindow"}, "SignOut", "SuccessWindow"},
      {{"ProfileWindow", "SuccessWindow"}, "SuccessWindow.SetActive(false)", nullptr},
      {{"RankingWindow/Window"}, "ShowShop", "Window"},
      {{"RankingWindow/Window"}, "RankingWindow/Window/Close", nullptr},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& panel : panels) {
      engine::GameObject* o = engine().Find(panel);
      ASSERT_NE(o, nullptr) << panel;
      const bool show = std::find(c.shown.begin(), c.shown.end(), panel) != c.shown.end();
      o->SetActive(show);
      if (show) shown += panel + " ";
    }
    engine::GameObject* button = engine().Find(c.button);
    ASSERT_NE(button, nullptr) << c.button;
    const engine::TapCheck tap = engine::CheckTap(*button);
    if (c.coveredBy) {
      EXPECT_EQ(tap.stop, engine::TapCheck::Stop::Covered)
          << shown << c.button << ": " << tap.Why();
      // The covering object is reported by its own name without the path, which is why the case
      // that opens RankingWindow/Window expects just Window.
      EXPECT_EQ(tap.by, c.coveredBy) << shown << c.button;
    } else {
      EXPECT_TRUE(tap.reaches()) << shown << c.button << ": " << tap.Why();
    }
  }
}

// The lobby's coin bar shows the purse after every change of it, whichever screen made the change:
// here the armory, which knows nothing of the lobby, buys a weapon.
TEST_F(LobbySceneTest, TheCoinBarFollowsThePurseWhenTheArmorySpends) {
  // The name and the balance are set before the scene loads, so that the bar's first text is
  // already this player's 1000.
  net::NetworkService::SetLocalNickName(armory_test::kPlayer);
  SetCoins(1000);
  engine().SetBuildList(GameScenes());
  ASSERT_TRUE(engine().LoadScene(std::string("Lobby")));
  engine::RunFrames(engine(), 2);
  auto coins = [&] {
    return engine().Find("LobbyBar/coinsText")->GetComponent<engine::Text>()->text;
  };
  EXPECT_EQ(coins(), "1000");
  // Invoking onClick directly does not ask what lies over the button, so the tap is checked to
  // reach it first. A failed ASSERT leaves only this lambda; the test itself goes on to the next
  // tap.
  auto tap = [&](const std::string& name) {
    engine::GameObject* o = engine().Find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(engine::CheckTap(*o).reaches()) << name << ": " << engine::CheckTap(*o).Why();
    o->GetComponent<engine::Button>()->onClick.Invoke();
    engine::RunFrames(engine(), 1);
  };
  tap("ShowArmory");
  // The armory opens on the secondary slot, so the primary slot has to be selected before the tile
  // of r_Longbow#1 can be tapped.
  tap("WeaponTypeSelector(0)");
  tap("r_Longbow#1");  // 600 coins
  tap("Buy_OR_Select_Weapon(buy)");
  // 1000 less 600 leaves 400. The bar is read once while the armory is still open and once after
  // it closes, so the new text cannot depend on the window being closed.
  EXPECT_EQ(StoredCoins(), 400);
  EXPECT_EQ(coins(), "400");
  tap("armoryWindow/CloseWindows");
  EXPECT_EQ(coins(), "400");
}

}  // namespace

}  // namespace fpsclient
