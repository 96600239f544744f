/*
 * Checks how a sign-in reply, already split into fields, fills a LoginUserInfo, and how its
 * friends, totals and form data behave afterwards. The parsing tests take the fields of Reply(),
 * change some by index and compare the record. A number that does not read refuses the whole
 * reply, whereas bad purchase text or free-form JSON falls back to empty data with a logged
 * message and the sign-in still succeeds.
 */
#include "fpsclient/account/login_user_info.h"

#include <gtest/gtest.h>

#include "fpsclient/kit/player_shop_data.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Status = LoginUserInfo::Status;

// Keeps empty fields, so an empty text gives one empty field and a text that ends in a bar gives
// an empty last one.
std::vector<std::string> Split(const std::string& reply) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = reply.find('|', start);
    // When no bar is left, bar is npos and the count is at least as large as what remains, so
    // substr takes the rest of the text.
    fields.push_back(reply.substr(start, bar - start));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}

// A sign-in reply in the server's layout, field by field.
std::vector<std::string> Reply() {
  // Tests overwrite these by index, so the order matters: marker, login name, nickname, kills,
  // deaths, score, play time, status, account ID, friends, coins, saved IP, two fields that are
  // not read, purchases, and the free-form JSON at index 15.
  return {
      "success", "player1", "Nick One", "12",
      "4",       "300",     "7500",     "1",
      "42",      "ann/bob", "250",      "1.2.3.4",
      "",        "x",       "0,3-2,1-", R"({"rawData":{"WeaponsLoadouts":"0,8,6","ClassKit":2}})"};
}

class LoginUserInfoTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PlayerShopData::ServeAccountRecords();
  }
};

TEST_F(LoginUserInfoTest, ANewRecordMeansNobodyIsSignedIn) {
  LoginUserInfo info;
  EXPECT_EQ(info.LoginName, "");
  EXPECT_EQ(info.ID, 0);
  EXPECT_EQ(info.Coins, 0);
  EXPECT_EQ(info.UserStatus, Status::NormalUser);
  EXPECT_TRUE(info.FriendList.empty());
  EXPECT_FALSE(info.metaData);
  EXPECT_FALSE(info.ShopData);
}

TEST_F(LoginUserInfoTest, ASignInReplyFillsEveryMember) {
  LoginUserInfo info;
  ASSERT_TRUE(info.ParseFullData(Reply()));
  EXPECT_EQ(info.LoginName, "player1");
  EXPECT_EQ(info.NickName, "Nick One");
  EXPECT_EQ(info.Kills, 12);
  EXPECT_EQ(info.Deaths, 4);
  EXPECT_EQ(info.Score, 300);
  EXPECT_EQ(info.PlayTime, 7500);
  EXPECT_EQ(info.UserStatus, Status::Admin);
  EXPECT_EQ(info.ID, 42);
  EXPECT_EQ(info.FriendList, (std::vector<std::string>{"ann", "bob"}));
  EXPECT_EQ(info.Coins, 250);
  EXPECT_EQ(info.SavedIP, "1.2.3.4");
  EXPECT_EQ(info.IP, "");
  ASSERT_TRUE(info.ShopData);
  EXPECT_EQ(info.ShopData->rawPurchases, "0,3-2,1-");
  // The purchase text holds the pairs 0,3 and 2,1, each closed by a dash. Item 1 stands only in
  // the second pair, so this also proves that reading goes on past the first dash.
  EXPECT_TRUE(info.ShopData->IsPurchased(ShopItemType::PlayerSkin, 1));
  ASSERT_TRUE(info.metaData);
  EXPECT_EQ(info.metaData->rawData.WeaponsLoadouts, "0,8,6");
  EXPECT_EQ(info.metaData->rawData.ClassKit, 2);
  // A reply that reads in full leaves no message behind.
  EXPECT_TRUE(logs().entries.empty());
}

// Spaces around a number and a leading plus are accepted, and negative coins are stored as they
// are, not raised to 0.
TEST_F(LoginUserInfoTest, NumbersMayCarrySpacesAndASign) {
  auto fields = Reply();
  fields[3] = " 12 ";
  fields[4] = "+4";
  fields[10] = "-5";
  LoginUserInfo info;
  ASSERT_TRUE(info.ParseFullData(fields));
  EXPECT_EQ(info.Kills, 12);
  EXPECT_EQ(info.Deaths, 4);
  EXPECT_EQ(info.Coins, -5);
}

// The length check is a minimum: a 17th field is accepted and ignored.
TEST_F(LoginUserInfoTest, UnreadFieldsAndFieldsPastTheSixteenthChangeNothing) {
  LoginUserInfo plain;
  ASSERT_TRUE(plain.ParseFullData(Reply()));
  auto fields = Reply();
  fields[12] = "anything at all";
  fields[13] = "";
  fields.push_back("a 17th field");
  LoginUserInfo extra;
  ASSERT_TRUE(extra.ParseFullData(fields));
  EXPECT_EQ(extra.LoginName, plain.LoginName);
  EXPECT_EQ(extra.Coins, plain.Coins);
  EXPECT_EQ(extra.metaData->ToString(), plain.metaData->ToString());
  EXPECT_EQ(extra.ShopData->purchases, plain.ShopData->purchases);
}

// An empty field still yields a metaData object, so after a successful parse callers find a
// default record there and not a null pointer.
TEST_F(LoginUserInfoTest, AnEmptyFreeFormFieldGivesNewEmptyData) {
  auto fields = Reply();
  fields[15] = "";
  LoginUserInfo info;
  ASSERT_TRUE(info.ParseFullData(fields));
  ASSERT_TRUE(info.metaData);
  EXPECT_EQ(info.metaData->ToString(), qn_UserMetaData().ToString());
}

TEST_F(LoginUserInfoTest, FreeFormDataThatDoesNotReadGivesEmptyDataAndAWarning) {
  // Three ways to fail: text that is not JSON, JSON that is not an object, and an object whose
  // member has the wrong type.
  for (const char* text : {"{not json", "[1,2]", R"({"rawData":{"ClassKit":"two"}})"}) {
    auto fields = Reply();
    fields[15] = text;
    LoginUserInfo info;
    ASSERT_TRUE(info.ParseFullData(fields)) << text;
    ASSERT_TRUE(info.metaData) << text;
    EXPECT_EQ(info.metaData->rawData.ClassKit, 0) << text;
    EXPECT_TRUE(Logged(
        std::string("The account's free-form data does not read, using empty data: ") + text))
        << text;
  }
}

TEST_F(LoginUserInfoTest, APurchaseTextThatDoesNotReadStillSignsIn) {
  auto fields = Reply();
  // The pair lacks its comma and second number. ShopData is still created, with an empty list of
  // purchases.
  fields[14] = "0-";
  LoginUserInfo info;
  ASSERT_TRUE(info.ParseFullData(fields));
  EXPECT_EQ(info.LoginName, "player1");
  ASSERT_TRUE(info.ShopData);
  EXPECT_TRUE(info.ShopData->purchases.empty());
  EXPECT_TRUE(Logged("The account's shop purchases do not read"));
}

// The number is stored without a check against the named values, so code that switches on
// UserStatus must allow for one that has no name.
TEST_F(LoginUserInfoTest, AStatusOutsideTheKnownOnesIsKeptAsItCame) {
  auto fields = Reply();
  fields[7] = "9";
  LoginUserInfo info;
  ASSERT_TRUE(info.ParseFullData(fields));
  EXPECT_EQ(static_cast<int>(info.UserStatus), 9);
}

struct BadReply {
  const char* what;
  std::vector<std::string> fields;
  const char* error;
};

// A refusal must come before the first write to the record. In the "coins a word" row the kills
// field holds a good 12, yet Kills stays 0 because the later coins field does not read.
TEST_F(LoginUserInfoTest, AReplyThatDoesNotReadIsRefusedAndLeavesTheRecordAsItWas) {
  auto with = [](std::size_t index, const char* value) {
    auto fields = Reply();
    fields[index] = value;
    return fields;
  };
  auto fifteen = Reply();
  fifteen.pop_back();
  // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would become account ID 0, so it
  // has to be refused as out of range.
  const BadReply cases[] = {
      {"fifteen fields", fifteen, "The sign-in reply has 15 fields instead of at least 16."},
      {"only the marker", {"success"}, "The sign-in reply has 1 fields instead of at least 16."},
      {"kills a word", with(3, "many"), "The sign-in reply's kills is not a number: \"many\"."},
      {"empty score", with(5, ""), "The sign-in reply's score is not a number: \"\"."},
      {"status with a fraction", with(7, "1.5"),
       "The sign-in reply's status is not a number: \"1.5\"."},
      {"ID out of range", with(8, "4294967296"),
       "The sign-in reply's account ID is not a number: \"4294967296\"."},
      {"coins a word", with(10, "lots"), "The sign-in reply's coins is not a number: \"lots\"."},
  };
  for (const BadReply& c : cases) {
    LoginUserInfo info;
    info.LoginName = "before";
    info.FriendList = {"keep"};
    engine::Result<void> read = info.ParseFullData(c.fields);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error().code, engine::ErrorCode::Malformed) << c.what;
    EXPECT_EQ(read.error().message, c.error) << c.what;
    EXPECT_EQ(info.LoginName, "before") << c.what;
    EXPECT_EQ(info.Kills, 0) << c.what;
    EXPECT_EQ(info.FriendList, std::vector<std::string>{"keep"}) << c.what;
    EXPECT_FALSE(info.metaData) << c.what;
    EXPECT_FALSE(info.ShopData) << c.what;
  }
}

// Fifteen bars give exactly sixteen fields, the last one empty because the text ends in a bar. The
// empty friends field at index 9 leaves the list empty and does not add one empty name.
TEST_F(LoginUserInfoTest, ARealReplySplitAtBarsParses) {
  LoginUserInfo info;
  ASSERT_TRUE(info.ParseFullData(Split("success|p|n|1|2|3|4|0|5||6|ip|||1,2-|")));
  EXPECT_EQ(info.ID, 5);
  EXPECT_TRUE(info.FriendList.empty());
  EXPECT_EQ(info.ShopData->purchases, (std::vector<qn_ShopPurchase>{{1, 2}}));
}

struct FriendsCase {
  const char* text;
  std::vector<std::string> friends;
};

// The names replace the old list instead of joining it, and a slash at either end adds an empty
// name, so "/" gives two.
TEST(SetFriendsTest, SplitsAtSlashesKeepingEmptyNames) {
  const FriendsCase cases[] = {
      {"ann/bob", {"ann", "bob"}}, {"ann//bob", {"ann", "", "bob"}},
      {"solo", {"solo"}},          {"/", {"", ""}},
      {"ann/", {"ann", ""}},
  };
  for (const FriendsCase& c : cases) {
    LoginUserInfo info;
    info.FriendList = {"old"};
    info.SetFriends(c.text);
    EXPECT_EQ(info.FriendList, c.friends) << "text \"" << c.text << "\"";
  }
}

// An empty text is not read as one empty name, nor does it clear the list, so passing "" cannot be
// used to remove all friends.
TEST(SetFriendsTest, AnEmptyTextChangesNothing) {
  LoginUserInfo info;
  info.FriendList = {"old"};
  info.SetFriends("");
  EXPECT_EQ(info.FriendList, std::vector<std::string>{"old"});
}

// The arguments are score, kills, deaths, while AddData writes kills, deaths, score. The three
// amounts differ so that a swap would show.
TEST(SetNewDataTest, AddsScoreKillsAndDeathsInThatArgumentOrder) {
  LoginUserInfo info;
  info.Score = 100;
  info.Kills = 5;
  info.Deaths = 3;
  info.SetNewData(10, 2, 1);
  EXPECT_EQ(info.Score, 110);
  EXPECT_EQ(info.Kills, 7);
  EXPECT_EQ(info.Deaths, 4);
}

// 2147483600 + 1000 would pass the largest 32-bit int, so the total stays at 2147483647 instead of
// wrapping to a negative score. Deaths stops at the lower end in the same way.
TEST(SetNewDataTest, TotalsStopAtTheEndsOfTheRange) {
  LoginUserInfo info;
  info.Score = 2147483600;
  info.Deaths = -2147483600;
  info.SetNewData(1000, 0, -1000);
  EXPECT_EQ(info.Score, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not give an int.
  EXPECT_EQ(info.Deaths, -2147483647 - 1);
}

TEST(AddDataTest, AddsTheTotalsAsKillsDeathsScoreToTheSameForm) {
  LoginUserInfo info;
  info.Kills = 7;
  info.Deaths = -2;
  info.Score = 1200;
  engine::WebForm form;
  form.AddField("first", "x");
  engine::WebForm& same = info.AddData(form);
  // AddData returns the form it was given, not a copy, so the fields added earlier stay in front.
  EXPECT_EQ(&same, &form);
  EXPECT_EQ(form.Encode(), "first=x&kills=7&deaths=-2&score=1200");
}

TEST(UserMetaDataTest, TheTextFormIsTheCompactJsonOfTheRecord) {
  qn_UserMetaData meta;
  EXPECT_EQ(meta.ToString(), R"({"rawData":{"WeaponsLoadouts":"","ClassKit":0}})");
  meta.rawData = {"0,8,6", 3};
  EXPECT_EQ(meta.ToString(), R"({"rawData":{"WeaponsLoadouts":"0,8,6","ClassKit":3}})");
  // ToString and FromString must undo each other, so a renamed member has to change on both sides.
  auto back = qn_UserMetaData::FromString(meta.ToString());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rawData.WeaponsLoadouts, "0,8,6");
  EXPECT_EQ(back->rawData.ClassKit, 3);
}

}  // namespace

}  // namespace fpsclient
