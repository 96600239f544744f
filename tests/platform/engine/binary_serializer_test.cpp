/*
 * Pins down the binary record format by writing records, reading them back and damaging their
 * bytes. Small has its whole encoding spelled out in kSmallBytes, which serves as the expected
 * output and as the valid input that the damage tests alter one byte at a time. Larger records
 * cover extreme values, nested lists and truncation, and the file fixture repeats the round trip
 * through real streams. Refusals go through one helper that checks both the message and the error
 * code.
 */
#include "fpsclient/platform/engine/binary_serializer.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/store/purchase_weapon_data.h"
#include "support/binary_records.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace fpsclient {

namespace {

using Bytes = std::vector<std::uint8_t>;
using engine::BinaryError;
using engine::ErrorCode;

using binary_samples::Profile;
using binary_samples::Stats;

// The same fields under another type name.
struct OtherRecord : PurchaseWeaponData {
  // Hides the name inherited from the base, so the header names another type while the fields stay
  // identical.
  static constexpr std::string_view kBinaryTypeName = "OtherRecord";
};

struct Samples {
  static constexpr std::string_view kBinaryTypeName = "Samples";
  std::vector<double> values;

  // One template lists the fields for both directions, so the order of the calls is the order in
  // the file. The name given here is written too and is checked on reading.
  template <class Archive>
  void Visit(Archive& archive) {
    archive.Field("values", values);
  }
};

// Small enough to spell out byte by byte.
struct Small {
  static constexpr std::string_view kBinaryTypeName = "Small";
  // These defaults are what kSmallBytes encodes; changing one of them, or the order of the fields,
  // means changing those bytes and the offsets in the damage table.
  std::int32_t a = -2;
  bool b = true;
  std::vector<std::string> c = {"x", ""};

  template <class Archive>
  void Visit(Archive& archive) {
    archive.Field("a", a);
    archive.Field("b", b);
    archive.Field("c", c);
  }
};

// clang-format off
const Bytes kSmallBytes = {
    'F', 'P', 'S', 'B', 1, 0,                   // magic, version
    5, 0, 0, 0, 'S', 'm', 'a', 'l', 'l',        // type name
    7, 3, 0, 0, 0,                              // record of three fields
    1, 0, 0, 0, 'a', 1, 0xfe, 0xff, 0xff, 0xff, // a: int32 -2
    1, 0, 0, 0, 'b', 3, 1,                      // b: bool true
    1, 0, 0, 0, 'c', 6, 5, 2, 0, 0, 0,          // c: list of two texts
    1, 0, 0, 0, 'x', 0, 0, 0, 0,                // "x", ""
};
// clang-format on

Profile FullProfile() {
  Profile p;
  // The explicit length of 8 is needed: built from the literal alone, the string would stop at the
  // NUL and hold just "N".
  p.nick = std::string("N\0ck \xc3\xa9\xff", 8);  // texts are bytes, NUL and non-UTF-8 included
  p.scores = {std::numeric_limits<std::int32_t>::min(), -1, 0, 1,
              std::numeric_limits<std::int32_t>::max()};
  p.stats = {42, std::numeric_limits<std::int64_t>::max(), true, 0.625};
  // The empty braces give a default element between two filled ones, and the grid below has an
  // empty inner list, so a reader that loses its place after an empty part shows up.
  p.history = {{1, -5, false, -1e300}, {}, {7, std::numeric_limits<std::int64_t>::min(), true, 3}};
  p.grid = {{1, 2, 3}, {}, {-4}};
  p.flags = {true, false, true};
  return p;
}

// A refused reading names its reason in words, with the code callers branch on.
template <class T>
::testing::AssertionResult Refused(const engine::Result<T>& read, BinaryError why,
                                   ErrorCode code = ErrorCode::Malformed) {
  if (read) return ::testing::AssertionFailure() << "read a record";
  const engine::Error& error = read.error();
  // Both parts must match: several reasons share the code Malformed, so the code alone could not
  // tell a bad tag from a cut file.
  if (error.message != engine::BinaryErrorText(why) || error.code != code) {
    return ::testing::AssertionFailure()
           << "refused with \"" << error.message << "\" (code " << static_cast<int>(error.code)
           << "), not \"" << engine::BinaryErrorText(why) << "\" (code " << static_cast<int>(code)
           << ")";
  }
  return ::testing::AssertionSuccess();
}

PurchaseWeaponData Armory() {
  PurchaseWeaponData d;
  d.buyItem = {"rifle_Raptor#4", "pistol_Viper#9", "support_Smoke#12"};
  d.purchasedItem = {"rifle_Scout#1", "pistol_Colt#2", "support_Knife#3"};
  d.primaryItem = "rifle_Scout#1";
  d.secondaryItem = "pistol_Colt#2";
  d.supportItem = "support_Knife#3";
  return d;
}

TEST(BinarySerializer, WritesTheDocumentedLayout) {
  EXPECT_EQ(engine::WriteBinary(Small{}), kSmallBytes);
}

TEST(BinarySerializer, ReadsBackTheArmoryRecordWithListsInOrder) {
  const PurchaseWeaponData saved = Armory();
  auto loaded = engine::ReadBinary<PurchaseWeaponData>(engine::WriteBinary(saved));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, saved);
}

TEST(BinarySerializer, ReadsBackAnEmptyListAsAnEmptyListAndNotAsNoRecord) {
  PurchaseWeaponData saved = Armory();
  saved.buyItem.clear();
  auto loaded = engine::ReadBinary<PurchaseWeaponData>(engine::WriteBinary(saved));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->buyItem.empty());
  EXPECT_EQ(*loaded, saved);
}

TEST(BinarySerializer, ReadsBackEveryKindOfValueIncludingExtremes) {
  const Profile saved = FullProfile();
  auto loaded = engine::ReadBinary<Profile>(engine::WriteBinary(saved));
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(*loaded, saved);
}

// Plain equality would not do here: -0.0 equals 0.0, and NaN differs even from itself. Comparing
// the 64-bit patterns catches a lost sign and accepts a NaN that came back unchanged.
TEST(BinarySerializer, KeepsEveryBitOfADouble) {
  Samples saved;
  saved.values = {0.1, -0.0, std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::denorm_min(),
                  std::numeric_limits<double>::quiet_NaN()};
  auto loaded = engine::ReadBinary<Samples>(engine::WriteBinary(saved));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->values.size(), saved.values.size());
  for (std::size_t i = 0; i < saved.values.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(loaded->values[i]),
              std::bit_cast<std::uint64_t>(saved.values[i]))
        << "value " << i;
  }
}

TEST(BinarySerializer, RefusesTheFileCutAtEveryLength) {
  const Bytes bytes = engine::WriteBinary(FullProfile());
  // Starts at no bytes at all and stops one short of the full record. Even the empty input must
  // count as Truncated and not as a bad magic, so the reader has to check the length before the
  // content.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const Bytes prefix(bytes.begin(), bytes.begin() + n);
    EXPECT_TRUE(Refused(engine::ReadBinary<Profile>(prefix), BinaryError::Truncated))
        << "length " << n;
  }
}

TEST(BinarySerializer, RefusesARecordOfAnotherTypeWithTheSameFields) {
  const OtherRecord other{Armory()};
  EXPECT_TRUE(Refused(engine::ReadBinary<PurchaseWeaponData>(engine::WriteBinary(other)),
                      BinaryError::WrongType, ErrorCode::WrongType));
}

// Each case overwrites one byte of a fresh copy of kSmallBytes and expects the reason for that
// part. Offsets count from the start: the type name length is at 6, the root tag at 15, the field
// count at 16 and the first field at 20. A type name length of 6 takes in the root tag as a sixth
// letter, so the name no longer matches. A list count of 3 asks for one more text than the bytes
// hold.
TEST(BinarySerializer, RefusesEveryDamagedPart) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    BinaryError error;
    ErrorCode code = ErrorCode::Malformed;
  };
  // Lengths and counts are stored low byte first, so changing the last of the four makes them
  // huge: 0x80 at offset 51 turns the text length 1 into 0x80000001. The reader must compare such
  // a number with the bytes left.
  const Case cases[] = {
      {"magic", 0, 'G', BinaryError::BadMagic},
      {"version", 4, 2, BinaryError::BadVersion},
      {"type name", 10, 's', BinaryError::WrongType, ErrorCode::WrongType},
      {"type name length", 6, 6, BinaryError::WrongType, ErrorCode::WrongType},
      {"root tag", 15, 6, BinaryError::BadTag},
      {"one field more", 16, 4, BinaryError::BadFieldCount},
      {"one field less", 16, 2, BinaryError::BadFieldCount},
      {"field name", 24, 'A', BinaryError::BadFieldName},
      {"field name length", 20, 0, BinaryError::BadFieldName},
      {"int32 field tagged int64", 25, 2, BinaryError::BadTag},
      {"unknown tag", 25, 0, BinaryError::BadTag},
      {"bool other than 0 or 1", 36, 2, BinaryError::BadValue},
      {"list element tag", 43, 1, BinaryError::BadTag},
      {"list count beyond the bytes left", 44, 3, BinaryError::Truncated},
      {"huge list count", 47, 0xff, BinaryError::Truncated},
      {"huge text length", 51, 0x80, BinaryError::Truncated},
  };
  // Shows that the undamaged bytes are accepted; without this, the refusals below could have some
  // other cause.
  ASSERT_TRUE(engine::ReadBinary<Small>(kSmallBytes));
  for (const Case& c : cases) {
    Bytes bytes = kSmallBytes;
    ASSERT_LT(c.offset, bytes.size()) << c.name;
    bytes[c.offset] = c.value;
    EXPECT_TRUE(Refused(engine::ReadBinary<Small>(bytes), c.error, c.code)) << c.name;
  }
}

TEST(BinarySerializer, RefusesBytesAfterTheRecord) {
  Bytes bytes = kSmallBytes;
  bytes.push_back(0);
  EXPECT_TRUE(Refused(engine::ReadBinary<Small>(bytes), BinaryError::TrailingBytes));
}

TEST(BinarySerializer, RefusesRandomGarbageWithOrWithoutAValidHeader) {
  // The fixed seed gives the same bytes in each run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  // The first 16 bytes reach through the root tag, so on odd rounds the garbage begins at the
  // field count and gets past the header checks of Small. For Profile the same header names the
  // wrong type.
  const Bytes header(kSmallBytes.begin(), kSmallBytes.begin() + 16);
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes = round % 2 == 0 ? Bytes() : header;
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i)
      bytes.push_back(static_cast<std::uint8_t>(random()));
    EXPECT_FALSE(engine::ReadBinary<Small>(bytes)) << "round " << round;
    EXPECT_FALSE(engine::ReadBinary<Profile>(bytes)) << "round " << round;
  }
}

class BinarySerializerFile : public ::testing::Test {
 protected:
  // Must stay declared before folder, which is initialised from its path.
  engine::TempFolder temp{"binary_serializer_test_"};
  std::filesystem::path folder = temp.path();
};

TEST_F(BinarySerializerFile, ReadsBackTheRecordFromAFile) {
  const auto path = folder / "armoryData.data";
  {
    // The inner block closes the stream, which flushes it, before the file is opened for reading.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(engine::WriteBinary(out, Armory()));
  }
  std::ifstream in(path, std::ios::binary);
  auto loaded = engine::ReadBinary<PurchaseWeaponData>(in);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(*loaded, Armory());
}

TEST_F(BinarySerializerFile, ReportsAStreamThatCannotBeOpened) {
  // Opening a file does not create its parent folder, so this stream starts out failed and the
  // write has to report that.
  std::ofstream out(folder / "missing" / "armoryData.data", std::ios::binary);
  EXPECT_FALSE(engine::WriteBinary(out, Armory()));

  std::ifstream in(folder / "missing.data", std::ios::binary);
  EXPECT_TRUE(Refused(engine::ReadBinary<PurchaseWeaponData>(in), BinaryError::StreamFailed,
                      ErrorCode::Io));
}

}  // namespace

}  // namespace fpsclient
