#include "fpsclient/store/qn_weapons_loadout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include "fpsclient/platform/engine/binary_serializer.h"
#include "fpsclient/store/save_system.h"
#include "store/armory_fixture.h"
#include "store/kill_loop.h"

namespace fpsclient {

namespace {

using armory_test::ArmoryTest;
using Keys = std::vector<std::string>;

class WeaponsLoadoutTest : public ArmoryTest {
 protected:
  // The files kept aside beside the save file.
  std::vector<std::filesystem::path> KeptAside() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(data_.path())) {
      if (entry.path().filename().string().rfind("armoryData.data.corrupt-", 0) == 0)
        found.push_back(entry.path());
    }
    return found;
  }
  // A first run on a fresh install that buys and equips the Thresher, and picks gun 10 as perks.
  void BuyAndEquipTheThresher() {
    FreshInstall();
    SetCoins(1000);
    qn_WeaponsLoadout& s = Open();
    s.GetItemName("r_Thresher#2");
    s.Buy_OR_Select_Weapon("buy");
    s.Buy_OR_Select_Weapon("equip");
    kit::ClassLoadout::Instance()->SetPerks(10);
  }
};

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A record of another type.
struct Other {
  static constexpr std::string_view kBinaryTypeName = "PurchaseWeaponDatb";
  std::vector<std::string> buyItem;
  template <class A>
  void Visit(A& a) {
    a.Field("buyItem", buyItem);
  }
};

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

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

// Whatever is at the path when there is no record to take, the player's choices elsewhere stay:
// a damaged file is kept aside byte for byte, and the kit's loadout is not reset.
TEST_F(WeaponsLoadoutTest, AFileWithNoRecordIsKeptAsideAndTheArmoryStartsAfresh) {
  BuyAndEquipTheThresher();
  const std::string good = Bytes(SaveSystem::Path());
  const struct {
    const char* what;
    std::optional<std::string> contents;  // none: no file
  } cases[] = {
      {"missing", std::nullopt},
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 1)},
      {"another record type", Text(engine::WriteBinary(Other{{"p_Wasp#9"}}))},
      {"one trailing byte", good + '\0'},
      {"larger than any armory", good + std::string(SaveSystem::kLargestFile, 'x')},
  };
  for (const auto& [what, contents] : cases) {
    BuyAndEquipTheThresher();
    if (contents) {
      std::ofstream(SaveSystem::Path(), std::ios::binary | std::ios::trunc) << *contents;
    } else {
      std::filesystem::remove(SaveSystem::Path());
    }
    qn_WeaponsLoadout& s = Reopen();
    SCOPED_TRACE(what);
    const auto aside = KeptAside();
    if (contents) {
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(Bytes(aside[0]), *contents);
      EXPECT_TRUE(Logged("kept it as " + aside[0].string() + " and started afresh"));
    } else {
      EXPECT_TRUE(aside.empty());
    }
    EXPECT_EQ(s.buyingList.size(), 4u);
    EXPECT_EQ(s.primaryWeapon, "r_Viper#0");
    auto rewritten = SaveSystem::LoadWeaponData();
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->buyItem, s.buyingList);
    kit::ClassLoadout* pcl = kit::ClassLoadout::Instance();
    EXPECT_EQ(pcl->primary(), 2);
    EXPECT_EQ(pcl->secondary(), 8);
    EXPECT_EQ(pcl->perks(), 10);
  }
}

// A damaged settings file loses "FirstTime"; the armory's own file still holds what was bought.
TEST_F(WeaponsLoadoutTest, AnIntactSaveIsUsedWhenTheStoredFirstTimeIsLost) {
  const char* cases[] = {"the key removed", "the settings file unreadable"};
  for (const char* what : cases) {
    BuyAndEquipTheThresher();
    const std::string saved = Bytes(SaveSystem::Path());
    if (what == cases[0]) {
      ASSERT_TRUE(engine().settings().DeleteKey("FirstTime"));
    } else {
      std::ofstream(engine().settings().path(), std::ios::trunc) << "{\"FirstTime\": 1,";
    }
    qn_WeaponsLoadout& s = Reopen();
    SCOPED_TRACE(what);
    EXPECT_EQ(s.purchasedList.back(), "r_Thresher#2");
    EXPECT_EQ(s.primaryWeapon, "r_Thresher#2");
    EXPECT_EQ(s.buyingList, (Keys{"r_Longbow#1", "p_Wasp#9", "s_Smoke Kit#7"}));
    EXPECT_EQ(Bytes(SaveSystem::Path()), saved);
    EXPECT_TRUE(KeptAside().empty());
    EXPECT_NE(kit::ClassLoadout::Instance()->primary(), 0) << "the first-run loadout came back";
  }
}

// Nothing at the path that is not a regular file is read or waited on, or saved over; a weapon
// that could not be kept costs no coins.
TEST_F(WeaponsLoadoutTest, AFifoOrAFolderInPlaceOfTheSaveIsLeftAloneAndNeverWaitedOn) {
  struct Case {
    const char* what;
    bool fifo;
    bool fresh;  // before any first run
  } cases[] = {{"a FIFO", true, false},
               {"a FIFO on a fresh install", true, true},
               {"a folder", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshInstall();
    SetCoins(1000);
    if (!c.fresh) {
      Open();
      Restart();
    }
    const std::string path = SaveSystem::Path();
    std::filesystem::remove(path);
    std::atomic<bool> opened{false};
    std::thread writer;
    if (c.fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      // Gives a reader that waits on the FIFO an end to read, so this test ends either way.
      writer = std::thread([&] {
        // A reader may close before the write: EPIPE for this thread instead of ending the test.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!opened) {
          const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
          struct stat kind {};
          if (fd >= 0 && ::fstat(fd, &kind) == 0 && S_ISFIFO(kind.st_mode))
            (void)!::write(fd, "junk", 4);
          if (fd >= 0) ::close(fd);
          std::this_thread::yield();
        }
      });
    } else {
      std::filesystem::create_directory(path);
    }
    qn_WeaponsLoadout& s = Open();
    opened = true;
    if (writer.joinable()) writer.join();
    s.GetItemName("r_Longbow#1");
    s.Buy_OR_Select_Weapon("buy");
    s.GetItemName("s_Frag Kit#6");
    s.Buy_OR_Select_Weapon("equip");
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(c.fifo ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
    EXPECT_TRUE(KeptAside().empty());
    EXPECT_TRUE(Logged("it is left as it is and nothing is saved over it"));
    EXPECT_EQ(s.secondaryWeapon, "p_Hornet#8");
    EXPECT_EQ(StoredCoins(), 1000);
    EXPECT_EQ(s.purchasedList.size(), 3u);
    EXPECT_TRUE(Logged("the weapon r_Longbow#1 is not bought"));
    std::filesystem::remove(path);
  }
}

// Many weapons for sale, each at a price of its own.
std::map<std::string, int> ManyForSale() {
  std::map<std::string, int> prices;
  for (int i = 0; i < 400; ++i)
    prices["r_Gun" + std::to_string(i) + "#" + std::to_string(100 + i)] = 1 + i * 37 % 97;
  return prices;
}
void LayOutManyForSale(qn_WeaponsLoadout& w) {
  w.buyingList.clear();
  w.priceList.clear();
  for (const auto& [key, price] : ManyForSale()) {
    w.buyingList.push_back(key);
    w.priceList.push_back(price);
  }
}

std::string Pending() {
  return engine::Engine::Current()->settings().GetString(qn_WeaponsLoadout::kPendingPurchase);
}

// Each step of a purchase may fail to reach the disk. Whichever does, the coins are not taken or
// are given back, the weapon stays for sale, and the next start changes nothing more; once the
// obstacle is gone the weapon can be bought.
TEST_F(WeaponsLoadoutTest, APurchaseWhoseSaveFailsTakesNoCoinsAndLeavesTheWeaponForSale) {
  const std::string path = SaveSystem::Path();
  const std::string settingsFile = engine().settings().path();
  rlimit unlimited{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  auto limit = [&](rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = unlimited;
    limited.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  };
  auto unlimit = [&] {
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    ::signal(SIGXFSZ, SIG_DFL);
  };
  struct Case {
    std::string what;
    std::function<void()> block, unblock;
    std::string why;
  };
  std::vector<Case> cases = {
      {"a folder in the save file's place",
       [&] {
         std::filesystem::remove(path);
         std::filesystem::create_directories(path + "/inside");
       },
       [&] { std::filesystem::remove_all(path); }, "Cannot replace " + path},
      // The settings, with the record of the purchase, fit; the save file does not.
      {"a file-size limit the save file does not fit in",
       [&] {
         const auto settings = std::filesystem::file_size(settingsFile);
         ASSERT_GT(std::filesystem::file_size(path), settings + 1024);
         limit(settings + 512);
       },
       unlimit, "File too large"},
      {"a full disk", [&] { limit(16); }, unlimit, "File too large"},
  };
  // Permissions do not stop the superuser, so the read-only folder is tried only without it.
  if (::geteuid() != 0) {
    cases.push_back({"a read-only data folder", [&] { ::chmod(data_.path().c_str(), 0555); },
                     [&] { ::chmod(data_.path().c_str(), 0755); }, "Permission denied"});
  }
  // Enough weapons for sale that the save file is larger than the settings.
  auto layOut = [](qn_WeaponsLoadout& w) {
    for (const auto& [key, price] : ManyForSale()) {
      w.buyingList.push_back(key);
      w.priceList.push_back(price);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshInstall();
    SetCoins(1000);
    qn_WeaponsLoadout& s = Open(layOut);
    s.GetItemName("r_Longbow#1");
    logs().entries.clear();
    c.block();
    s.Buy_OR_Select_Weapon("buy");
    c.unblock();
    EXPECT_EQ(StoredCoins(), 1000);
    EXPECT_EQ(Pending(), "");
    EXPECT_EQ(s.purchasedList.size(), 3u);
    EXPECT_EQ(s.buyingList.front(), "r_Longbow#1");
    EXPECT_EQ(s.priceList.front(), 300);
    EXPECT_EQ(Controls(), "B--");
    EXPECT_FALSE(Shown(s.notEnoughCoins));
    EXPECT_EQ(s.playerCash->text, "1000");
    EXPECT_TRUE(Logged("weapon r_Longbow#1 is not bought"));
    EXPECT_TRUE(Logged(c.why));

    qn_WeaponsLoadout& again = Reopen(layOut);
    EXPECT_EQ(StoredCoins(), 1000);
    EXPECT_EQ(again.buyingList.front(), "r_Longbow#1");
    again.GetItemName("r_Longbow#1");
    again.Buy_OR_Select_Weapon("buy");
    EXPECT_EQ(StoredCoins(), 700);
    EXPECT_EQ(Reopen(layOut).purchasedList.back(), "r_Longbow#1");
  }
}

// What a kill leaves between the steps of a purchase: the coins taken with the record of the
// purchase, and a save file with or without the weapon. The next start keeps the purchase when the
// save file holds the weapon and gives the coins back otherwise; a save file it cannot read leaves
// the purchase open until it can.
TEST_F(WeaponsLoadoutTest, APurchaseCutShortIsSettledAtTheNextStartByWhatTheSaveFileHolds) {
  const std::string path = SaveSystem::Path();
  const std::string record = std::string("300\nr_Longbow#1\n") + armory_test::kPlayer;
  struct Case {
    const char* what;
    std::function<void()> cut;  // after a first run with 1000 coins
    bool kept;
  };
  const Case cases[] = {
      {"the save file without the weapon", [] {}, false},
      {"the save file with the weapon",
       [&] {
         screen->GetItemName("r_Longbow#1");
         screen->Buy_OR_Select_Weapon("buy");
         SetCoins(1000);
       },
       true},
      {"no save file", [&] { std::filesystem::remove(path); }, false},
      {"a damaged save file", [&] { std::ofstream(path, std::ios::trunc) << "FPSB"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshInstall();
    SetCoins(1000);
    Open();
    c.cut();
    ASSERT_TRUE(engine().settings().SetValues({{kit::CoinPurse::KeyFor(armory_test::kPlayer), 700},
                                               {qn_WeaponsLoadout::kPendingPurchase, record}}));
    qn_WeaponsLoadout& s = Reopen();
    EXPECT_EQ(StoredCoins(), c.kept ? 700 : 1000);
    EXPECT_EQ(s.playerCash->text, c.kept ? "700" : "1000");
    EXPECT_EQ(s.purchasedList.back() == "r_Longbow#1", c.kept);
    EXPECT_EQ(s.buyingList.front() == "r_Longbow#1", !c.kept);
    EXPECT_EQ(Pending(), "");
    EXPECT_TRUE(Logged(
        "The purchase of r_Longbow#1 for 300 coins of Asha " +
        std::string(c.kept ? "was saved; it stands" : "was not saved; the coins are given back")));
    Reopen();
    EXPECT_EQ(StoredCoins(), c.kept ? 700 : 1000);
  }

  FreshInstall();
  SetCoins(700);
  Open();
  ASSERT_TRUE(engine().settings().SetString(qn_WeaponsLoadout::kPendingPurchase, record));
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  Reopen();
  EXPECT_EQ(StoredCoins(), 700);
  EXPECT_EQ(Pending(), record);
  EXPECT_TRUE(Logged("The purchase of r_Longbow#1 for 300 coins of Asha stays open"));
  std::filesystem::remove(path);
  Reopen();
  EXPECT_EQ(StoredCoins(), 1000);
  EXPECT_EQ(Pending(), "");
}

// Weapons bought one after another while the game is killed at random moments, each run starting
// on the same data folder. At every kill the coins left and the prices of the weapons the save file
// holds add up to what the player had, less at most the price of one purchase still open; after
// the next start they add up exactly, and every weapon is either owned or for sale, once.
TEST_F(WeaponsLoadoutTest, WeaponsBoughtWhileTheGameIsKilledAtAnyMomentArePaidForExactlyOnce) {
  constexpr int kCoins = 1000000;
  const std::map<std::string, int> prices = ManyForSale();
  auto paidFor = [&](const std::vector<std::string>& owned) {
    int paid = 0;
    for (const std::string& key : owned)
      paid += prices.count(key) ? prices.at(key) : 0;
    return paid;
  };
  FreshInstall();
  SetCoins(kCoins);
  kill_loop::Game game;
  game.start = [&] { Reopen(LayOutManyForSale); };
  game.act = [&](int) {
    if (screen->buyingList.empty()) return false;
    screen->GetItemName(screen->buyingList.front());
    screen->Buy_OR_Select_Weapon("buy");
    return true;
  };
  int round = 0;
  auto atTheKill = [&] {
    Restart();
    engine::Result<PurchaseWeaponData> saved = SaveSystem::ReadRecord(SaveSystem::Path());
    const int owned = saved ? paidFor(saved->purchasedItem) : 0;
    if (Pending().empty()) {
      EXPECT_EQ(StoredCoins() + owned, kCoins) << "round " << round;
    } else {
      EXPECT_LE(StoredCoins() + owned, kCoins) << "round " << round << ", open: " << Pending();
    }
    ++round;
  };
  const int roundsThatBought = kill_loop::KillAtRandomMoments(80, game, atTheKill);

  qn_WeaponsLoadout& s = Reopen(LayOutManyForSale);
  EXPECT_EQ(Pending(), "");
  EXPECT_EQ(StoredCoins() + paidFor(s.purchasedList), kCoins);
  EXPECT_GE(s.purchasedList.size(), 3u + roundsThatBought);
  std::vector<std::string> every = s.buyingList;
  every.insert(every.end(), s.purchasedList.begin() + 3, s.purchasedList.end());
  std::sort(every.begin(), every.end());
  std::vector<std::string> laidOut;
  for (const auto& [key, price] : prices)
    laidOut.push_back(key);
  EXPECT_EQ(every, laidOut);
  for (std::size_t i = 0; i < s.buyingList.size(); ++i)
    EXPECT_EQ(s.priceList[i], prices.at(s.buyingList[i])) << s.buyingList[i];
  EXPECT_EQ(kill_loop::LeftBehind(data_.path()), std::vector<std::string>{});
}

}  // namespace

}  // namespace fpsclient
