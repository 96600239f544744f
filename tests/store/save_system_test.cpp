/*
 * Writes, loads and damages the armory record on disk and checks what SaveSystem makes of it.
 * SaveUpdateWeaponPurchasing and LoadWeaponData start from the shop screen and give a record or
 * none, while WriteRecord and ReadRecord work on a path, and a failed read also says why. Damaged
 * files are made from the bytes of engine::WriteBinary and put straight at SaveSystem::Path(),
 * past the save code. The last test kills a saving process over and over to show that a save
 * replaces the file as a whole.
 */
#include "fpsclient/store/save_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "fpsclient/platform/engine/binary_serializer.h"
#include "store/armory_fixture.h"

namespace fpsclient {

namespace {

using armory_test::ArmoryTest;

class SaveSystemTest : public ArmoryTest {};

// A record of another type with the armory record's first field.
struct Other {
  // Differs from the name PurchaseWeaponData in its last letter alone, so neither the length of
  // the name nor the matching first field tells the two types apart.
  static constexpr std::string_view kBinaryTypeName = "PurchaseWeaponDatb";
  std::vector<std::string> buyItem;
  template <class A>
  void Visit(A& a) {
    a.Field("buyItem", buyItem);
  }
};

// The three equipped items are also among the purchased ones; callers vary only the buying list.
PurchaseWeaponData Record(std::vector<std::string> buy) {
  PurchaseWeaponData r;
  r.buyItem = std::move(buy);
  r.purchasedItem = {"r_Viper#0", "p_Hornet#8", "s_Frag Kit#6", "r_Longbow#1"};
  r.primaryItem = "r_Longbow#1";
  r.secondaryItem = "p_Hornet#8";
  r.supportItem = "s_Frag Kit#6";
  return r;
}

TEST_F(SaveSystemTest, ASavedScreenLoadsBackWithTheSameKeysInTheSameOrder) {
  for (const auto& buy : {std::vector<std::string>{"p_Wasp#9", "r_Thresher#2", "s_Smoke Kit#7"},
                          std::vector<std::string>{}}) {
    FreshInstall();
    qn_WeaponsLoadout& s = Open([&](qn_WeaponsLoadout& w) {
      w.buyingList = buy;
      w.priceList.assign(buy.size(), 10);
    });
    s.purchasedList.push_back("r_Longbow#1");
    s.primaryWeapon = "r_Longbow#1";
    ASSERT_TRUE(SaveSystem::SaveUpdateWeaponPurchasing(s));
    auto loaded = SaveSystem::LoadWeaponData();
    ASSERT_TRUE(loaded) << "an empty buying list is a record, not none";
    EXPECT_EQ(*loaded, PurchaseWeaponData(s));
    // Compared with the test's own list as well, since the check above would still pass if the
    // conversion from the screen lost or reordered keys.
    EXPECT_EQ(loaded->buyItem, buy);
  }
}

TEST_F(SaveSystemTest, LoadingANeverWrittenFileLogsItsPathAndGivesNoRecord) {
  EXPECT_FALSE(SaveSystem::LoadWeaponData());
  EXPECT_TRUE(Logged("file do not exists " + data_.path() + "/armoryData.data"));
  // A failed load must not create the file it looked for.
  EXPECT_FALSE(std::filesystem::exists(SaveSystem::Path()));
}

TEST_F(SaveSystemTest, AnyOtherContentIsNoRecord) {
  const std::vector<std::uint8_t> good = engine::WriteBinary(Record({"p_Wasp#9"}));
  auto cut = [&](std::size_t n) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
  };
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  // Past the header (28 bytes), the record's tag and field count, and the first field's name:
  // the first field's tag, then its element tag and count.
  std::vector<std::uint8_t> badTag = good, badCount = good;
  // Byte 44 is the list's tag and byte 45 its element tag, so the count starts at byte 46.
  badTag[44] = 0x09;
  badCount[46] = 0xFF;
  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"empty", {}},
      {"another type", engine::WriteBinary(Other{{"p_Wasp#9"}})},
      {"truncated", cut(good.size() - 1)},
      {"header only", cut(10)},
      {"trailing byte", trailing},
      {"damaged tag", badTag},
      {"damaged count", badCount},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& [what, bytes] : cases) {
    {
      // Truncating drops the previous case's bytes, and the inner scope closes the stream so that
      // the load sees the full content.
      std::ofstream out(SaveSystem::Path(), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_FALSE(SaveSystem::LoadWeaponData()) << what;
  }
}

TEST_F(SaveSystemTest, AFileThatDoesNotReadSaysWhichFileAndWhy) {
  const std::vector<std::uint8_t> good = engine::WriteBinary(Record({"p_Wasp#9"}));
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    engine::ErrorCode code;
    const char* why;
  } cases[] = {
      {"another type", engine::WriteBinary(Other{{"p_Wasp#9"}}), engine::ErrorCode::WrongType,
       "a record of another type"},
      {"truncated",
       {good.begin(), good.end() - 1},
       engine::ErrorCode::Malformed,
       "the data ends early"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, engine::ErrorCode::Malformed, "not a binary object file"},
  };
  const std::string path = SaveSystem::Path();
  for (const auto& c : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    }
    // LoadWeaponData only says that there is no record, so the reason is taken from ReadRecord.
    const auto read = SaveSystem::ReadRecord(path);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error().code, c.code) << c.what;
    EXPECT_EQ(read.error().message, path + ": " + c.why) << c.what;
  }
}

TEST_F(SaveSystemTest, AGigabyteOfJunkIsRefusedWithoutReadingIt) {
  {
    std::ofstream out(SaveSystem::Path(), std::ios::binary);
    const std::vector<std::uint8_t> good = engine::WriteBinary(Record({}));
    out.write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
  }
  // The file begins with a valid record and grows to 1,073,741,824 bytes, so its extra length is
  // the one thing wrong with it.
  std::filesystem::resize_file(SaveSystem::Path(), std::uintmax_t{1} << 30);  // sparse
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SaveSystem::LoadWeaponData());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(SaveSystemTest, ASaveLeavesNoTemporaryFileBehind) {
  ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::Path(), Record({"p_Wasp#9"})));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data_.path()))
    files += entry.path().filename() == "armoryData.data" ? 1 : 0;
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(std::filesystem::exists(SaveSystem::Path() + ".tmp"));
}

// A child process saves two records by turns as fast as it can and is killed at random moments;
// every time, the file left behind must load as one of the two.
TEST_F(SaveSystemTest, AKilledSaveLeavesTheOldRecordOrTheNew) {
  const std::string path = SaveSystem::Path();
  // Both records hold the same seven keys, split into 3 to buy and 4 purchased in a, 0 and 7 in b,
  // so a mix of the two lists equals neither.
  const PurchaseWeaponData a = Record({"p_Wasp#9", "r_Thresher#2", "s_Smoke Kit#7"});
  PurchaseWeaponData b = Record({});
  b.purchasedItem.insert(b.purchasedItem.end(), {"p_Wasp#9", "r_Thresher#2", "s_Smoke Kit#7"});
  // Written before the first child starts, so a kill that comes before any save completes still
  // leaves a record to read.
  ASSERT_TRUE(SaveSystem::WriteRecord(path, a));
  std::mt19937 random(std::random_device{}());
  int sawA = 0, sawB = 0;
  for (int round = 0; round < 150; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it can't run on into the rest of the test. It writes
      // b at i = 0, a at i = 1, and so on.
      for (long i = 0;; ++i)
        SaveSystem::WriteRecord(path, i % 2 ? a : b);
    }
    // Waits 200 to 3199 microseconds, so that the kills are spread over different steps of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    // Once this returns the child is gone and can't change the file during the read; it also
    // leaves no zombie process behind from any round.
    waitpid(child, &status, 0);
    auto left = SaveSystem::ReadRecord(path);
    ASSERT_TRUE(left) << "round " << round;
    ASSERT_TRUE(*left == a || *left == b) << "round " << round;
    (*left == a ? sawA : sawB)++;
  }
  EXPECT_GT(sawA + sawB, 0);
}

}  // namespace

}  // namespace fpsclient
