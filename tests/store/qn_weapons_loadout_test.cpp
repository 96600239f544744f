#include "store/qn_weapons_loadout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/armory_fixture.h"
#include "store/save_system.h"

namespace {

using armory_test::ArmoryTest;
using Keys = std::vector<std::string>;

class WeaponsLoadoutTest : public ArmoryTest {};

TEST_F(WeaponsLoadoutTest, AFreshInstallEquipsTheStartingWeaponsAndShowsTheSecondarySlot) {
  kit::ClassLoadout::Instance()->SetPrimary(3);
  qn_WeaponsLoadout& s = Open();
  EXPECT_EQ(s.primaryWeapon, "r_Viper#0");
  EXPECT_EQ(s.secondaryWeapon, "p_Hornet#8");
  EXPECT_EQ(s.supportWeapon, "s_Frag Kit#6");
  kit::ClassLoadout* pcl = kit::ClassLoadout::Instance();
  EXPECT_EQ(pcl->primary(), 0);
  EXPECT_EQ(pcl->secondary(), 8);
  EXPECT_EQ(pcl->perks(), 6);
  EXPECT_EQ(engine().settings().GetInt("FirstTime"), 1);
  auto saved = SaveSystem::LoadWeaponData();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->secondaryItem, "p_Hornet#8");
  EXPECT_EQ(saved->buyItem, s.buyingList);
  EXPECT_FALSE(Shown(s.weaponTypePanel[0]));
  EXPECT_TRUE(Shown(s.weaponTypePanel[1]));
  EXPECT_FALSE(Shown(s.weaponTypePanel[2]));
  EXPECT_EQ(Controls(), "--L");
  EXPECT_EQ(s.weaponTitle->text, "Hornet");
  EXPECT_EQ(s.weaponSprite->sprite, "hornet_icon");
}

TEST_F(WeaponsLoadoutTest, ABalanceEqualToThePriceBuysAndOneCoinShortDoesNot) {
  struct Case {
    int coins;
    bool bought;
  } cases[] = {{300, true}, {299, false}, {1000, true}};
  for (const Case& c : cases) {
    FreshInstall();
    SetCoins(c.coins);
    qn_WeaponsLoadout& s = Open();
    s.GetItemName("r_Longbow#1");
    EXPECT_EQ(s.weaponPriceText->text, "300");
    EXPECT_EQ(Controls(), "B--");
    s.Buy_OR_Select_Weapon("buy");
    SCOPED_TRACE(c.coins);
    EXPECT_EQ(Shown(s.notEnoughCoins), !c.bought);
    EXPECT_EQ(StoredCoins(), c.bought ? c.coins - 300 : c.coins);
    EXPECT_EQ(s.playerCash->text, std::to_string(c.bought ? c.coins - 300 : c.coins));
    EXPECT_EQ(s.buyingList.front() == "r_Longbow#1", !c.bought);
    EXPECT_EQ(Controls(), c.bought ? "-E-" : "B--");
    EXPECT_EQ(SaveSystem::LoadWeaponData()->purchasedItem.size(), c.bought ? 4u : 3u);
    EXPECT_TRUE(Logged("Player cash: " + std::to_string(c.coins) + ", current weapon price: 300"));
    EXPECT_TRUE(Logged("Temp deduction: " + std::to_string(c.coins - 300)));
  }
}

TEST_F(WeaponsLoadoutTest, AfterABuyTheNextItemKeepsItsOwnPrice) {
  SetCoins(1000);
  qn_WeaponsLoadout& s = Open();
  s.GetItemName("r_Longbow#1");
  s.Buy_OR_Select_Weapon("buy");
  EXPECT_EQ(s.buyingList, (Keys{"r_Thresher#2", "p_Wasp#9", "s_Smoke Kit#7"}));
  EXPECT_EQ(s.priceList, (std::vector<int>{450, 200, 150}));
  s.GetItemName("r_Thresher#2");
  EXPECT_EQ(s.weaponPriceText->text, "450");
  EXPECT_TRUE(Logged("Price of current weapon: $450"));
}

TEST_F(WeaponsLoadoutTest, ASecondBuyPressAfterAPurchaseBuysNothingMore) {
  SetCoins(1000);
  qn_WeaponsLoadout& s = Open();
  s.GetItemName("r_Longbow#1");
  s.Buy_OR_Select_Weapon("buy");
  s.Buy_OR_Select_Weapon("buy");
  EXPECT_EQ(StoredCoins(), 700);
  EXPECT_EQ(s.priceList, (std::vector<int>{450, 200, 150}));
  EXPECT_EQ(s.purchasedList.size(), 4u);
}

TEST_F(WeaponsLoadoutTest, APurseThatCannotPayRefusesAlthoughTheScreensCopySaysItCan) {
  SetCoins(500);
  qn_WeaponsLoadout& s = Open();
  SetCoins(100);  // spent elsewhere after the screen read its copy
  s.GetItemName("r_Longbow#1");
  s.Buy_OR_Select_Weapon("buy");
  EXPECT_TRUE(Shown(s.notEnoughCoins));
  EXPECT_EQ(StoredCoins(), 100);
  EXPECT_EQ(s.purchasedList.size(), 3u);
}

TEST_F(WeaponsLoadoutTest, EquippingFillsTheSlotTheCategoryNames) {
  struct Case {
    std::string key;
    int slot;  // 0 primary, 1 secondary, 2 support, -1 none
    int gunID;
  } cases[] = {
      {"r_Bulwark#4", 0, 4},     {"p_Kestrel#3", 1, 3},  {"pr_Talon#5", 1, 5},
      {"s_Medic Kit#10", 2, 10}, {"x_Nothing#4", -1, 0},
  };
  for (const Case& c : cases) {
    FreshInstall();
    qn_WeaponsLoadout& s = Open([&](qn_WeaponsLoadout& w) { w.purchasedList.push_back(c.key); });
    s.GetItemName(c.key);
    s.Buy_OR_Select_Weapon("equip");
    SCOPED_TRACE(c.key);
    kit::ClassLoadout* pcl = kit::ClassLoadout::Instance();
    const int ids[] = {pcl->primary(), pcl->secondary(), pcl->perks()};
    const std::string keys[] = {s.primaryWeapon, s.secondaryWeapon, s.supportWeapon};
    const int starting[] = {0, 8, 6};
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(ids[slot], slot == c.slot ? c.gunID : starting[slot]);
      EXPECT_EQ(keys[slot] == c.key, slot == c.slot);
    }
    EXPECT_EQ(Controls(), "--L");
    auto saved = SaveSystem::LoadWeaponData();
    EXPECT_EQ(saved->primaryItem, s.primaryWeapon);
    EXPECT_EQ(saved->secondaryItem, s.secondaryWeapon);
  }
}

TEST_F(WeaponsLoadoutTest, TouchingATileShowsTheControlsOfWhatItIs) {
  struct Case {
    std::string key;
    std::string controls;
  } cases[] = {
      {"r_Longbow#1", "B--"},  // for sale
      {"p_Hornet#8", "--L"},   // equipped
      {"p_Wasp#9", "B--"},
      {"rp_Owned#5", "-E-"},   // owned, not equipped: "p_" anywhere in the key is secondary
      {"q_Unknown#5", "--L"},  // no slot: the controls stay as they were
  };
  qn_WeaponsLoadout& s =
      Open([](qn_WeaponsLoadout& w) { w.purchasedList.push_back("rp_Owned#5"); });
  for (const Case& c : cases) {
    s.GetItemName("p_Hornet#8");
    s.GetItemName(c.key);
    EXPECT_EQ(Controls(), c.controls) << c.key;
    EXPECT_EQ(Shown(s.coinObject), c.controls == "B--") << c.key;
  }
}

TEST_F(WeaponsLoadoutTest, TheLastMatchingStatisticsEntryWins) {
  qn_WeaponsLoadout& s = Open([](qn_WeaponsLoadout& w) {
    w.gunDetails.push_back({"Longbow", 2, 3, 95, 110, 99, "longbow_gold"});
  });
  s.GetItemName("r_Longbow#1");
  EXPECT_EQ(s.weaponSprite->sprite, "longbow_gold");
  EXPECT_FLOAT_EQ(s.range->value, 110);
  EXPECT_FLOAT_EQ(s.fireRate->value, 2);
  EXPECT_FLOAT_EQ(s.damage->value, 95);
  EXPECT_FLOAT_EQ(s.accuracy->value, 99);
  EXPECT_FLOAT_EQ(s.reloadTime->value, 3);
}

TEST_F(WeaponsLoadoutTest, ARestartKeepsTheListsEquippedKeysAndEachItemsPrice) {
  SetCoins(1000);
  qn_WeaponsLoadout& first = Open();
  first.GetItemName("r_Thresher#2");
  first.Buy_OR_Select_Weapon("buy");
  first.Buy_OR_Select_Weapon("equip");
  kit::ClassLoadout::Instance()->SetPerks(10);

  qn_WeaponsLoadout& s = Reopen();
  EXPECT_EQ(s.buyingList, (Keys{"r_Longbow#1", "p_Wasp#9", "s_Smoke Kit#7"}));
  EXPECT_EQ(s.priceList, (std::vector<int>{300, 200, 150}));
  EXPECT_EQ(s.purchasedList.back(), "r_Thresher#2");
  EXPECT_EQ(s.primaryWeapon, "r_Thresher#2");
  EXPECT_EQ(kit::ClassLoadout::Instance()->perks(), 10);  // not set again at start-up
  EXPECT_EQ(s.playerCash->text, "550");
  s.GetItemName("p_Wasp#9");
  EXPECT_EQ(s.weaponPriceText->text, "200");
}

TEST_F(WeaponsLoadoutTest, ASavedKeyWithNoLaidOutPriceIsNoLongerForSale) {
  Open();
  PurchaseWeaponData record;
  record.buyItem = {"r_Retired#4", "p_Wasp#9"};
  record.purchasedItem = {"r_Viper#0", "p_Hornet#8", "s_Frag Kit#6"};
  record.primaryItem = "r_Viper#0";
  ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::Path(), record));
  qn_WeaponsLoadout& s = Reopen();
  EXPECT_EQ(s.buyingList, (Keys{"p_Wasp#9"}));
  EXPECT_EQ(s.priceList, (std::vector<int>{200}));
}

TEST_F(WeaponsLoadoutTest, AMissingOrForeignSaveFileAfterTheFirstRunFallsBackToTheLaidOutLists) {
  const std::string contents[] = {"", "not an armory", std::string("FPSB\x01\x00", 6)};
  for (int i = -1; i < 3; ++i) {
    FreshInstall();
    SetCoins(1000);
    qn_WeaponsLoadout& bought = Open();
    bought.GetItemName("r_Longbow#1");
    bought.Buy_OR_Select_Weapon("buy");
    if (i < 0) {
      std::filesystem::remove(SaveSystem::Path());
    } else {
      std::ofstream(SaveSystem::Path(), std::ios::binary | std::ios::trunc) << contents[i];
    }
    qn_WeaponsLoadout& s = Reopen();
    SCOPED_TRACE(i);
    EXPECT_EQ(s.buyingList.size(), 4u);
    EXPECT_EQ(s.priceList.size(), 4u);
    EXPECT_EQ(s.secondaryWeapon, "p_Hornet#8");
    EXPECT_TRUE(Logged("the laid-out weapons are used"));
    EXPECT_EQ(Logged("file do not exists " + SaveSystem::Path()), i < 0);
    auto rewritten = SaveSystem::LoadWeaponData();
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->buyItem, s.buyingList);
  }
}

}  // namespace
