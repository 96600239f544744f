/*
 * Checks the helpers shared by the account code: time text, number parsing, random keys, text
 * search, encryption, digests, the basic request form and scene loading. Helpers that need neither
 * log nor deployment run as plain tests; the others use the kit fixture, which supplies an engine
 * with a secret key and a salt. Unreadable numbers and failed encryption come back as 0 or as
 * empty text with a log line, not as exceptions.
 */
#include "fpsclient/datastore/qn_data_base_utils.h"
#include "fpsclient/platform/engine/runner.h"

#include <gtest/gtest.h>

#include <set>

#include "fpsclient/account/md5_sum.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "support/kit_fixture.h"

namespace fpsclient {

namespace {

using Utils = qn_DataBaseUtils;

// Whole days are dropped: 90061 seconds are one day, one hour, one minute and one second, shown as
// 01h:01m. A tiny missing fraction is rounded before the split, so 3599.9996 reads as a full hour
// while 3599 stays at 59 minutes. The largest value leaves 11648 seconds after 24855 days, which
// is 03h:14m.
TEST(TimeFormatTest, ShowsHoursWithinTheDayAndWholeMinutes) {
  const std::pair<float, const char*> cases[] = {
      {0.f, "00h:00m"},          {59.f, "00h:00m"},       {60.f, "00h:01m"},
      {3599.f, "00h:59m"},       {3660.f, "01h:01m"},     {7500.f, "02h:05m"},
      {86399.f, "23h:59m"},      {86400.f, "00h:00m"},    {90061.f, "01h:01m"},
      {90000.f, "01h:00m"},      {3599.9996f, "01h:00m"}, {-60.f, "00h:-01m"},
      {2147483647.f, "03h:14m"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(Utils::TimeFormat(seconds), text) << "seconds " << seconds;
  }
}

class UtilsTest : public kit_test::KitTest {};

// Zero is both a valid number and the result for unreadable or too large text, so the warning is
// what tells them apart.
TEST_F(UtilsTest, ToIntReadsNumbersAndWarnsAboutOtherTexts) {
  EXPECT_EQ(Utils::ToInt(" 42 "), 42);
  EXPECT_EQ(Utils::ToInt("-17"), -17);
  // Checked before the bad text is parsed, to show that valid numbers log nothing.
  EXPECT_TRUE(logs().entries.empty());
  EXPECT_EQ(Utils::ToInt("abc"), 0);
  ASSERT_EQ(logs().entries.size(), 1u);
  EXPECT_EQ(logs().entries[0].text, "Can't parse this string: abc");
  EXPECT_EQ(logs().entries[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(Utils::ToInt("99999999999"), 0);
}

TEST(GenerateKeyTest, GivesTheAskedNumberOfLettersAndDigits) {
  for (int length : {1, 8, 33}) {
    std::string key = Utils::GenerateKey(length);
    ASSERT_EQ(key.size(), static_cast<std::size_t>(length));
    for (char c : key)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
  }
  // Zero and negative lengths give an empty key instead of an error.
  EXPECT_EQ(Utils::GenerateKey(0), "");
  EXPECT_EQ(Utils::GenerateKey(-3), "");
}

TEST(GenerateKeyTest, DrawsFromTheWholeAlphabetAndNeverRepeatsAKey) {
  // 6200 draws from 62 entries: each entry is missed with a chance of about e^-100.
  std::string many = Utils::GenerateKey(6200);
  EXPECT_EQ(std::set<char>(many.begin(), many.end()).size(), 62u);
  std::set<std::string> keys;
  // Eight characters out of 62 allow about 2 * 10^14 keys, so an accidental repeat among 200 has a
  // chance of roughly one in ten billion.
  for (int i = 0; i < 200; ++i)
    keys.insert(Utils::GenerateKey(8));
  EXPECT_EQ(keys.size(), 200u);
}

// An empty needle is found in every text, even an empty one, whereas an empty list of needles
// finds nothing.
TEST(ContainsAnyTest, FindsAnyNeedleCaseSensitively) {
  struct Case {
    const char* haystack;
    std::vector<std::string> needles;
    bool found;
  };
  const Case cases[] = {
      {"banned user", {"ban"}, true},
      {"banned user", {"x", "user"}, true},
      {"banned user", {"Ban", "USER"}, false},
      {"banned user", {}, false},
      {"anything", {""}, true},
      {"", {""}, true},
      {"", {"a"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utils::ContainsAny(c.haystack, c.needles), c.found) << "haystack " << c.haystack;
  }
}

TEST_F(UtilsTest, EncryptUsesTheSecretKeyAndTheDeploymentsSalt) {
  // The value the independent implementation gives (tests/data/cipher_vectors.json).
  EXPECT_EQ(Utils::Encrypt("player1:hunter2"), "vq1XaXg+Vql/S91YGFb4BJcXgw5Pax2IZsJhO5CybBQ=");
  EXPECT_EQ(Utils::Decrypt("vq1XaXg+Vql/S91YGFb4BJcXgw5Pax2IZsJhO5CybBQ="), "player1:hunter2");
  // Form decoding turns "+" into a space; Decrypt accepts the space in its place and still reads
  // the text.
  EXPECT_EQ(Utils::Decrypt("vq1XaXg Vql/S91YGFb4BJcXgw5Pax2IZsJhO5CybBQ="), "player1:hunter2");
  EXPECT_EQ(Utils::Encrypt(""), "");
  EXPECT_EQ(Utils::Decrypt(""), "");
  EXPECT_EQ(Utils::Decrypt("not base64!"), "");
  // Letters of two bytes each in UTF-8, to show that the round trip keeps more than ASCII.
  const std::string text = "j\xC3\xBCrgen:p\xC3\xA4ss:w\xC3\xB6rd";
  EXPECT_EQ(Utils::Decrypt(Utils::Encrypt(text)), text);
}

// Five bytes of salt are too few. Both directions then return empty text, so a caller has to take
// that as failure and not as a result.
TEST_F(UtilsTest, WithoutAValidSaltNothingIsEncrypted) {
  auto d = Deployment();
  d.encryptionSalt = "c2hvcnQ=";  // Base64 of 5 bytes
  engine().SetDeployment(d);
  EXPECT_EQ(Utils::Encrypt("player1:hunter2"), "");
  EXPECT_TRUE(Logged("Can't encrypt"));
  EXPECT_EQ(Utils::Decrypt("vq1XaXg+Vql/S91YGFb4BJcXgw5Pax2IZsJhO5CybBQ="), "");
}

TEST_F(UtilsTest, Md5SumIsTheProtocolsDigest) {
  EXPECT_EQ(Utils::Md5Sum("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // A character outside ASCII is hashed as one "?", although it takes two bytes in UTF-8.
  EXPECT_EQ(Utils::Md5Sum("\xC3\xA9"), Md5Sum("?"));
}

TEST_F(UtilsTest, CreateFormWithoutTheFlagHasNoFields) {
  EXPECT_TRUE(Utils::CreateForm(false).empty());
}

// With no account to take an ID from, the hash is made over "1".
TEST_F(UtilsTest, CreateFormHashesTheIdOneWhenThereIsNoDataStore) {
  engine::WebForm form = Utils::CreateForm(true);
  ASSERT_EQ(form.fields().size(), 1u);
  EXPECT_EQ(form.fields()[0].first, "hash");
  EXPECT_EQ(form.fields()[0].second, RequestHash("1", kit_test::kSecret));
}

TEST_F(UtilsTest, CreateFormHashesTheSignedInAccountsId) {
  auto* store = engine().CreateObject("DataBase")->AddComponent<qn_DataBase>();
  // A store without a signed-in record counts like no store at all.
  EXPECT_EQ(Utils::CreateForm(true).fields().at(0).second, RequestHash("1", kit_test::kSecret));
  store->LocalUser.emplace().ID = 42;
  EXPECT_EQ(Utils::CreateForm(true).fields().at(0).second, RequestHash("42", kit_test::kSecret));
}

TEST_F(UtilsTest, LoadLevelAsksForTheSceneByNameOrIndex) {
  engine().SetBuildList({{"Start", [](engine::Scene&) {}}, {"Lobby", [](engine::Scene&) {}}});
  Utils::LoadLevel("Lobby");
  // The request is noted at once, but the scene changes only when the next frame runs.
  EXPECT_EQ(engine().lastSceneRequest(), engine::SceneRequest(std::string("Lobby")));
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(engine().activeScene()->name(), "Lobby");
  Utils::LoadLevel(0);
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(engine().activeScene()->name(), "Start");
}

}  // namespace

}  // namespace fpsclient
