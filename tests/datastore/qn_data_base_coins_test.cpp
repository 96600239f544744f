/*
 * Drives the data store's coin, purchase and play-time saves against a scripted server and
 * compares the form bodies sent, the signed-in player's record and the update event. The
 * table-driven tests sign in once, put the balance back to 100 for each case, run one operation,
 * let the engine go idle and then look at the outcome. Replies are handled while the engine runs,
 * so the record is checked after RunUntilIdle. It is the reply that decides whether a sent amount
 * reaches the record.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "data_store_fixture.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/platform/engine/runner.h"

namespace fpsclient {

namespace {

using datastore_testing::DataStoreTest;
using datastore_testing::Hash;
using testing_support::ScriptedAnswer;

constexpr const char* kWalletWarning = "User wallet can't be negative, coins will not be saved!.";

// One operation on a balance of 100. sentCoins is also the balance expected afterwards, because
// the scripted reply confirms the save.
struct CoinCase {
  const char* what;
  std::function<bool(qn_DataBase&)> call;  // true for the operations that return nothing
  bool returns;
  const char* sentCoins;  // nullptr: nothing is sent
};

TEST_F(DataStoreTest, CoinOperationsSendTheNewBalanceOrNothing) {
  const CoinCase cases[] = {
      {"earn",
       [](qn_DataBase& s) {
         // Sent as the new total, not as the amount earned: 100 + 5 gives "105".
         s.SaveNewCoins(5);
         return true;
       },
       true, "105"},
      {"earn nothing",
       [](qn_DataBase& s) {
         s.SaveNewCoins(0);
         return true;
       },
       true, nullptr},
      {"earn a negative amount",
       [](qn_DataBase& s) {
         s.SaveNewCoins(-5);
         return true;
       },
       true, nullptr},
      {"earn past the 32-bit range",
       [](qn_DataBase& s) {
         // 100 + 2147483647 does not fit in an int, so the save is dropped instead of sending a
         // wrapped, negative balance.
         s.SaveNewCoins(INT_MAX);
         return true;
       },
       true, nullptr},
      {"spend all but one", [](qn_DataBase& s) { return s.SubtractCoins(99); }, true, "1"},
      {"spend the whole balance", [](qn_DataBase& s) { return s.SubtractCoins(100); }, false,
       nullptr},
      {"spend more than the balance", [](qn_DataBase& s) { return s.SubtractCoins(250); }, false,
       nullptr},
      {"spend a negative amount", [](qn_DataBase& s) { return s.SubtractCoins(-50); }, false,
       nullptr},
      {"set",
       [](qn_DataBase& s) {
         // Replaces the balance instead of adding to it: 7, not 107.
         s.SavenAllCoins(7);
         return true;
       },
       true, "7"},
  };
  server.Answer(Path("database"), 200, "save");
  SignIn();
  for (const auto& c : cases) {
    // Confirmed cases change the balance (the first leaves 105), so each one starts again from
    // 100.
    store->LocalUser->Coins = 100;
    server.ClearRequests();
    EXPECT_EQ(c.call(*store), c.returns) << c.what;
    engine::RunUntilIdle(engine());
    auto requests = server.RequestsTo(Path("database"));
    if (!c.sentCoins) {
      EXPECT_TRUE(requests.empty()) << c.what;
      continue;
    }
    // Asserted, not expected, because requests[0] is read next and has to exist.
    ASSERT_EQ(requests.size(), 1u) << c.what;
    // Coin saves name the player by account ID and hash that ID, while play-time saves use the
    // login name for both.
    EXPECT_EQ(requests[0].body,
              std::string("coins=") + c.sentCoins + "&name=42&typ=6&hash=" + Hash("42"))
        << c.what;
    EXPECT_EQ(store->LocalUser->Coins, std::stoi(c.sentCoins)) << c.what;
  }
}

// At least one coin has to remain: 99 of 100 can be spent, 100 cannot. No reply is scripted, as
// both spends are refused before anything is sent.
TEST_F(DataStoreTest, SpendsThatWouldLeaveLessThanOneCoinOrRaiseTheBalanceAreRefusedWithAWarning) {
  SignIn();
  EXPECT_FALSE(store->SubtractCoins(100));
  EXPECT_TRUE(LoggedAt(engine::LogLevel::Warning, kWalletWarning));
  // The first warning holds the word "negative" too, so without this the check after the second
  // spend would pass on the old entry.
  logs().entries.clear();
  // Subtracting -1 would raise the balance to 101.
  EXPECT_FALSE(store->SubtractCoins(-1));
  EXPECT_TRUE(LoggedAt(engine::LogLevel::Warning, "negative"));
  EXPECT_EQ(store->LocalUser->Coins, 100);
}

TEST_F(DataStoreTest, CoinOperationsDoNothingUnlessAPlayerIsSignedIn) {
  server.Answer(Path("database"), 200, "save");
  EXPECT_FALSE(store->SubtractCoins(1));
  store->SaveNewCoins(5);
  SignIn();
  // Set after signing in, so a player's record is present and the guest flag alone has to stop the
  // calls below.
  store->isGuest = true;
  EXPECT_FALSE(store->SubtractCoins(1));
  store->SaveNewCoins(5);
  store->SavenAllCoins(5);
  engine::RunUntilIdle(engine());
  EXPECT_EQ(server.Count(Path("database")), 0u);
}

// The balance and the number of update events expected after an attempt to set 100 coins to 250.
struct CoinReplyCase {
  const char* what;
  ScriptedAnswer answer;
  int coins;
  int updates;
};

// The word "save" anywhere in the reply decides: "coins save" with status 500 still sets 250,
// while "nope" with status 200 leaves 100.
TEST_F(DataStoreTest, ACoinSaveStandsWhenTheReplySaysSaveWhateverTheStatus) {
  const CoinReplyCase cases[] = {
      {"saved", {200, "save"}, 250, 1},
      {"saved with a server error", {500, "coins save"}, 250, 1},
      {"other reply", {200, "nope"}, 100, 0},
      {"server error without save", {500, "broken"}, 100, 0},
      {"dropped connection", {200, "", "text/plain", {}, true}, 100, 0},
  };
  SignIn();
  CountUpdates();
  for (const auto& c : cases) {
    store->LocalUser->Coins = 100;
    updates = 0;
    server.Answer(Path("database"), c.answer);
    store->SavenAllCoins(250);
    engine::RunUntilIdle(engine());
    EXPECT_EQ(store->LocalUser->Coins, c.coins) << c.what;
    EXPECT_EQ(updates, c.updates) << c.what;
    // lastUpdate is compared only when an event was raised; otherwise it would still hold an
    // earlier case's record.
    if (c.updates) {
      EXPECT_EQ(lastUpdate.Coins, 250) << c.what;
    }
  }
  // The log is not cleared between cases, so one look at the end finds the lines of the whole
  // table.
  EXPECT_TRUE(Logged("Player coins store successfully!"));
  EXPECT_TRUE(Logged("nope"));
}

struct PurchaseCase {
  const char* what;
  ScriptedAnswer answer;
  int coins;
  bool callback;
};

// The number in the reply becomes the balance: "success 1250 \n" gives 1250, not 100 + 1250, and
// the trailing blanks do no harm. "successfully" starts like a confirmation but carries no number,
// so 100 stays. Unlike a coin save, a purchase with status 500 fails whatever the text says.
TEST_F(DataStoreTest, ACoinPurchaseTakesTheBalanceOnlyFromAConfirmedWholeNumber) {
  const PurchaseCase cases[] = {
      {"confirmed", {200, "success 1250 \n"}, 1250, true},
      {"confirmed without a number", {200, "successfully"}, 100, false},
      {"refused", {200, "3"}, 100, false},
      {"server error", {500, "success 1250"}, 100, false},
  };
  SignIn();
  CountUpdates();
  for (const auto& c : cases) {
    store->LocalUser->Coins = 100;
    server.ClearRequests();
    server.Answer(Path("database"), c.answer);
    int calls = 0;
    // Starts as the opposite of the expected result, so a callback that never runs cannot pass by
    // chance.
    bool confirmed = !c.callback;
    store->SetCoinPurchase({"coins_1200", 1200, "receipt-1"}, [&](bool ok) {
      ++calls;
      confirmed = ok;
    });
    engine::RunUntilIdle(engine());
    EXPECT_EQ(store->LocalUser->Coins, c.coins) << c.what;
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_EQ(confirmed, c.callback) << c.what;
    auto requests = server.RequestsTo(Path("database"));
    ASSERT_EQ(requests.size(), 1u) << c.what;
    // The raw body is compared up to the data field; the JSON is checked below through the parsed
    // form.
    EXPECT_EQ(requests[0].body.substr(0, requests[0].body.find("&data=")),
              "hash=" + Hash("42") + "&typ=7&name=42")
        << c.what;
    EXPECT_EQ(requests[0].form["data"],
              R"({"productID":"coins_1200","coins":1200,"receipt":"receipt-1"})")
        << c.what;
  }
  EXPECT_TRUE(LoggedAt(engine::LogLevel::Warning, "no coin balance"));
  // Never reset in the loop, so this covers the confirmed purchase as well: it changes the balance
  // without an update event.
  EXPECT_EQ(updates, 0);
}

// Stopping does not move the start. With the start at 40, stopping at 100 sends 60 and stopping at
// 160 sends 120, and both are added to the record.
TEST_F(DataStoreTest, StopAndSaveTimeCountsFromTheSameStartEveryTime) {
  server.Answer(Path("database"), 200, "successpt");
  SignIn();
  CountUpdates();
  // No start has been recorded yet, so there is no stretch to send.
  store->StopAndSaveTime();
  engine::RunUntilIdle(engine());
  EXPECT_EQ(server.Count(Path("database")), 0u);

  // Subtracting the current time lands the clock on 40 however long the steps above took.
  engine::RunSeconds(engine(), 40 - engine().time());
  store->RecordTime();
  EXPECT_EQ(store->StartPlayTime, 40.0f);
  engine::RunSeconds(engine(), 60);
  store->StopAndSaveTime();
  engine::RunUntilIdle(engine());
  engine::RunSeconds(engine(), 160 - engine().time());
  store->StopAndSaveTime();
  engine::RunUntilIdle(engine());

  auto requests = server.RequestsTo(Path("database"));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "playTime=60&name=ann&typ=3&hash=" + Hash("ann"));
  EXPECT_EQ(requests[1].form["playTime"], "120");
  EXPECT_EQ(store->LocalUser->PlayTime, 7440 + 60 + 120);
  EXPECT_TRUE(Logged("Save Time: 60 Total Play Time: 02h:05m"));
  EXPECT_EQ(updates, 2);
  EXPECT_FALSE(store->IsRunningTask());
}

// 90000 seconds are 25 hours; the confirmed 61 make 90061, logged as 01h:01m because whole days
// are left out. "successp" is one letter short of the marker, and status 500 spoils even the right
// text.
TEST_F(DataStoreTest, PlayTimeIsAddedOnlyWhenTheReplyHoldsSuccesspt) {
  SignIn();
  store->LocalUser->PlayTime = 90000;
  for (const char* reply : {"success", "successp", "saved"}) {
    server.Answer(Path("database"), 200, reply);
    store->StartCoroutine(store->SetPlayTime(61));
    engine::RunUntilIdle(engine());
    EXPECT_EQ(store->LocalUser->PlayTime, 90000) << reply;
    EXPECT_TRUE(Logged(reply)) << reply;
  }
  server.Answer(Path("database"), 500, "successpt");
  store->StartCoroutine(store->SetPlayTime(61));
  engine::RunUntilIdle(engine());
  EXPECT_EQ(store->LocalUser->PlayTime, 90000);

  // The marker may stand anywhere in the reply, not just at its start.
  server.Answer(Path("database"), 200, "ok successpt");
  store->StartCoroutine(store->SetPlayTime(61));
  engine::RunUntilIdle(engine());
  EXPECT_EQ(store->LocalUser->PlayTime, 90061);
  EXPECT_TRUE(Logged("Save Time: 61 Total Play Time: 01h:01m"));
  EXPECT_FALSE(store->IsRunningTask());
}

TEST_F(DataStoreTest, StopAndSaveTimeSendsNothingForAGuest) {
  server.Answer(Path("database"), 200, "successpt");
  SignIn();
  engine::RunSeconds(engine(), 10);
  store->RecordTime();
  // A ten-second stretch is already under way, so the guest flag is what keeps it from being sent.
  store->isGuest = true;
  engine::RunSeconds(engine(), 10);
  store->StopAndSaveTime();
  engine::RunUntilIdle(engine());
  EXPECT_EQ(server.Count(Path("database")), 0u);
}

}  // namespace

}  // namespace fpsclient
