/*
 * Exercises the data store component: finding its instance, statistics and key-value saves,
 * tokens, sign-in and sign-out, staff entries and the ban timer. SaveData adds its amounts to the
 * local record at once and starts a coroutine that sends the totals; while isSavingData is set, a
 * further call still adds its amounts but sends nothing. The save tests script the reply first,
 * run the engine until idle and then read the requests, the log and the update event. Without a
 * signed-in player, or for a guest, a save neither sends nor changes anything.
 */
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/platform/engine/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "data_store_fixture.h"
#include "fpsclient/kit/game_data.h"

namespace fpsclient {

namespace {

using datastore_testing::DataStoreTest;
using datastore_testing::Hash;
using testing_support::ScriptedAnswer;
using Status = LoginUserInfo::Status;
constexpr auto Normal = engine::LogLevel::Normal;
constexpr auto Error = engine::LogLevel::Error;

TEST_F(DataStoreTest, InstanceFindsTheStoreAndKeepsItAcrossSceneLoads) {
  EXPECT_EQ(qn_DataBase::Instance(), store);
  engine().LoadScene(1);
  // The requested scene becomes active as frames run, so the name is checked after them.
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(engine().activeScene()->name(), "Menu");
  EXPECT_EQ(qn_DataBase::Instance(), store);
  // Searches the engine afresh, which shows that the object itself survived and not merely a
  // remembered pointer.
  EXPECT_NE(engine().FindObjectOfType<qn_DataBase>(), nullptr);
}

// A caller can get null here and has to check for it: asking for the instance neither creates a
// store nor returns the destroyed one.
TEST_F(DataStoreTest, InstanceIsNoneOnceTheStoreIsGoneAndIsNeverCreated) {
  engine().Destroy(store->gameObject());
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(qn_DataBase::Instance(), nullptr);
  EXPECT_EQ(engine().FindObjectOfType<qn_DataBase>(), nullptr);
}

TEST_F(DataStoreTest, TwoStatisticsSavesInOneFrameSendOneRequest) {
  server.Answer(Path("database"), 200, "success");
  SignIn();
  // The returned handle means that a coroutine was started; the amounts are score, kills and
  // deaths, in that order.
  ASSERT_TRUE(store->SaveData(10, 2, 1).has_value());
  EXPECT_TRUE(store->IsRunningTask());
  EXPECT_TRUE(store->isSavingData);
  store->SaveData(5, 1, 0);
  engine::RunUntilIdle(engine());

  auto requests = server.RequestsTo(Path("database"));
  ASSERT_EQ(requests.size(), 1u);
  // The record starts at 3 kills, 2 deaths and score 100. The body holds the totals after the
  // first call (3 + 2, 2 + 1, 100 + 10), taken before the second call added its own amounts.
  EXPECT_EQ(requests[0].body, "kills=5&deaths=3&score=110&name=ann&typ=1&hash=" + Hash("ann"));
  EXPECT_FALSE(store->IsRunningTask());
  EXPECT_FALSE(store->isSavingData);
  // The dropped save's amounts stay in the record for the next save to carry.
  EXPECT_EQ(store->LocalUser->Score, 115);
  EXPECT_EQ(store->LocalUser->Kills, 6);
  EXPECT_EQ(store->LocalUser->Deaths, 3);

  // Called without amounts, it sends the record as it stands, which delivers the 5 points left
  // over from the dropped request.
  store->SaveData();
  engine::RunUntilIdle(engine());
  ASSERT_EQ(server.Count(Path("database")), 2u);
  EXPECT_EQ(server.RequestsTo(Path("database"))[1].form["score"], "115");
}

// Stopping the coroutine has to reset isSavingData as well; a flag left set would make each later
// save skip its request.
TEST_F(DataStoreTest, AStatisticsSaveStoppedInFlightDoesNotBlockTheNextOne) {
  // The 50 ms delay keeps the reply outstanding, so the stop reaches a save that is still waiting.
  server.Answer(Path("database"),
                ScriptedAnswer{200, "success", "text/plain", std::chrono::milliseconds(50)});
  SignIn();
  const auto stopped = store->SaveData(1, 0, 0);
  ASSERT_TRUE(stopped.has_value());
  store->StopCoroutine(*stopped);
  EXPECT_FALSE(store->isSavingData);
  EXPECT_FALSE(store->IsRunningTask());

  store->SaveData();
  EXPECT_TRUE(store->isSavingData);
  engine::RunUntilIdle(engine());
  EXPECT_TRUE(LoggedAt(Normal, "<color=green>User data save!</color>"));
  EXPECT_FALSE(store->IsRunningTask());
}

struct StatisticsCase {
  const char* what;
  ScriptedAnswer answer;
  int updates;
  engine::LogLevel level;
  // Text looked for in the log at the given level.
  const char* logged;
};

// The status counts before the text: 500 with "success" is an error here, although a coin save
// goes by the text alone.
TEST_F(DataStoreTest, OnlyAConfirmedStatisticsSaveRaisesTheUpdateEvent) {
  const StatisticsCase cases[] = {
      {"confirmed", {200, "success"}, 1, Normal, "<color=green>User data save!</color>"},
      {"other reply", {200, "saved? no"}, 0, Normal, "saved? no"},
      {"server error", {500, "success"}, 0, Error, "HTTP/1.1 500"},
      {"dropped connection", {200, "", "text/plain", {}, true}, 0, Error, ""},
  };
  SignIn();
  CountUpdates();
  for (const auto& c : cases) {
    updates = 0;
    // Cleared for each case, so that a line logged by an earlier one cannot satisfy the check.
    logs().entries.clear();
    server.Answer(Path("database"), c.answer);
    store->SaveData(1, 1, 1);
    engine::RunUntilIdle(engine());
    EXPECT_EQ(updates, c.updates) << c.what;
    EXPECT_TRUE(LoggedAt(c.level, c.logged)) << c.what;
    EXPECT_FALSE(store->IsRunningTask()) << c.what;
    if (c.updates) {
      EXPECT_EQ(lastUpdate.Kills, store->LocalUser->Kills) << c.what;
    }
  }
}

TEST_F(DataStoreTest, SavesDoNothingForAGuestOrBeforeSignIn) {
  server.Answer(Path("database"), 200, "success");
  EXPECT_FALSE(store->SaveData(10, 2, 1).has_value());
  store->SaveData();
  SignIn();
  store->isGuest = true;
  EXPECT_FALSE(store->SaveData(10, 2, 1).has_value());
  store->SaveData();
  engine::RunUntilIdle(engine());
  EXPECT_EQ(server.Count(Path("database")), 0u);
  // The refused amounts were not added locally either, or the score would be 110.
  EXPECT_EQ(store->LocalUser->Score, 100);
}

struct ValueCase {
  const char* what;
  ScriptedAnswer answer;
  engine::LogLevel level;
  const char* logged;
};

// The callback says that the request has ended, not that it succeeded: it takes no argument and
// also runs after status 500. A caller learns nothing about the outcome from it.
TEST_F(DataStoreTest, AKeyValueSaveCallsBackWhetherOrNotTheServerSavedIt) {
  const ValueCase cases[] = {
      {"saved", {200, "save"}, Normal, "meta value saved!"},
      {"other reply", {200, "no such key"}, Normal, "no such key"},
      {"server error", {500, "save"}, Error, "HTTP/1.1 500"},
  };
  SignIn();
  CountUpdates();
  for (const auto& c : cases) {
    logs().entries.clear();
    server.ClearRequests();
    server.Answer(Path("database"), c.answer);
    int called = 0;
    store->SaveUserMetaData([&] { ++called; });
    engine::RunUntilIdle(engine());
    EXPECT_EQ(called, 1) << c.what;
    EXPECT_TRUE(LoggedAt(c.level, c.logged)) << c.what;
    auto requests = server.RequestsTo(Path("database"));
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0].body.substr(0, requests[0].body.find("&data=")),
              "hash=" + Hash("42") + "&typ=8&name=42&key=meta")
        << c.what;
    EXPECT_EQ(requests[0].form["data"], R"({"rawData":{"WeaponsLoadouts":"1,2","ClassKit":0}})")
        << c.what;
  }
  // Not even the saved case raises the update event, in contrast to a confirmed statistics save.
  EXPECT_EQ(updates, 0);
}

// The first token depends on the secret key alone. The complete one also takes in the login name
// "ann", not the nick name "Ann".
TEST_F(DataStoreTest, TheTokensAreDigestsOfTheKeyAndOfTheLoginNameWithTheKey) {
  SignIn();
  EXPECT_EQ(store->GetUserToken(), crypto::ToHex(crypto::Md5(datastore_testing::kSecretKey)));
  EXPECT_EQ(store->GetUserTokenComplete(), Hash("ann"));
  EXPECT_EQ(store->DataBaseURL(), server.Url(Path("database")));
}

TEST_F(DataStoreTest, SignOutLeavesAnEmptyRecordAndKeepsTheBanCheckRunning) {
  Start({{"checkBanInGame", true}});
  SignIn();
  // Set by hand so that the check below shows SignOut clearing it.
  store->isGuest = true;
  store->SignOut();
  // The record is replaced by a blank one, not removed, so code that reads LocalUser after a
  // sign-out still finds an object.
  ASSERT_TRUE(store->LocalUser.has_value());
  EXPECT_EQ(store->LocalUser->LoginName, "");
  EXPECT_EQ(store->LocalUser->ID, 0);
  EXPECT_FALSE(store->isLogged);
  EXPECT_FALSE(store->isGuest);
  EXPECT_EQ(store->CacheAccessToken, "");
  // Spelled as the game's design spells it: the constant must not drift from the timer's name.
  EXPECT_TRUE(store->IsInvoking("BanComprobation"));
}

// One sign-in and the staff entry it should add; role and color are compared only when added is
// true.
struct StaffCase {
  const char* what;
  Status status;
  const char* nick;
  bool added;
  kit::StaffRole role;
  engine::Color color;
};

// An account counts as listed when its nick name is already there. "Lead" is listed as a
// moderator, so signing in as an admin of that name adds nothing and leaves the old role.
TEST_F(DataStoreTest, SignInAddsAStaffEntryOnlyForNewAdminsAndModerators) {
  const StaffCase cases[] = {
      {"new admin", Status::Admin, "Ann", true, kit::StaffRole::Admin, {1, 0, 0, 1}},
      {"new moderator", Status::Moderator, "Ann", true, kit::StaffRole::Moderator, {0, 0, 1, 1}},
      {"admin already listed", Status::Admin, "Lead", false, {}, {}},
      {"normal player", Status::NormalUser, "Ann", false, {}, {}},
      {"banned player", Status::Banned, "Ann", false, {}, {}},
  };
  kit::GameData* game = kit::GameData::Instance();
  ASSERT_NE(game, nullptr);
  const kit::StaffEntry lead{"Lead", kit::StaffRole::Moderator, {0, 1, 0, 1}};
  for (const auto& c : cases) {
    // Both fields are put back because cases that add an entry change them. With lead as the local
    // player's entry, a sign-in that should leave it alone can be told from one that overwrites
    // it.
    game->staff = {lead};
    game->localPlayerStaff = lead;
    LoginUserInfo info = Player(c.status);
    info.NickName = c.nick;
    SignIn(info);
    if (c.added) {
      ASSERT_EQ(game->staff.size(), 2u) << c.what;
      const kit::StaffEntry expected{c.nick, c.role, c.color};
      // The new entry is appended behind the existing one.
      EXPECT_EQ(game->staff.back(), expected) << c.what;
      EXPECT_EQ(game->localPlayerStaff, expected) << c.what;
    } else {
      EXPECT_EQ(game->staff.size(), 1u) << c.what;
      EXPECT_EQ(game->localPlayerStaff, lead) << c.what;
    }
    EXPECT_TRUE(store->isLogged) << c.what;
  }
}

TEST_F(DataStoreTest, SignInStartsTheBanCheckForEveryAccountWhenTheSettingsAskForIt) {
  EXPECT_FALSE(store->IsInvoking(qn_DataBase::kBanTimer));
  SignIn();
  EXPECT_FALSE(store->IsInvoking(qn_DataBase::kBanTimer));
  // Starts over with the setting on, then signs in an ordinary account to show that the timer is
  // not kept for particular statuses.
  Start({{"checkBanInGame", true}});
  SignIn(Player(Status::NormalUser));
  EXPECT_TRUE(store->IsInvoking(qn_DataBase::kBanTimer));
  EXPECT_TRUE(store->isLogged);
  EXPECT_FALSE(store->isGuest);
}

}  // namespace

}  // namespace fpsclient
