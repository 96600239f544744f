/*
 * Checks the coin balance that the purse keeps for a player name in the engine's stored settings.
 * The tests set a balance under KeyFor(name) or leave it absent, change it through the purse, then
 * compare the call's result, GetCoins() and the stored integer. A transaction id passed to
 * AddCoins is kept along with the balance, so the same id is still known after Restart(). The
 * purse pointer is fetched again after a restart.
 */
#include "fpsclient/kit/coin_purse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using kit::CoinPurse;

class CoinPurseTest : public testing_support::EngineTest {
 protected:
  // The fallback of -1 means nothing is stored, which tells an absent balance apart from a stored
  // 0.
  int Stored(const std::string& name) {
    return engine().settings().GetInt(CoinPurse::KeyFor(name), -1);
  }
};

TEST_F(CoinPurseTest, EachChangeStartsFromTheBalanceStoredForTheName) {
  CoinPurse* purse = CoinPurse::Instance();
  ASSERT_TRUE(engine().settings().SetInt(CoinPurse::KeyFor("Asha"), 100));
  purse->LoadCoins("Asha");
  // The stored value changes after LoadCoins. Deducting 50 must give 400 - 50 = 350; working from
  // the loaded 100 would give 50.
  ASSERT_TRUE(
      engine().settings().SetInt(CoinPurse::KeyFor("Asha"), 400));  // another screen added coins
  EXPECT_TRUE(purse->DeductCoins("Asha", 50));
  EXPECT_EQ(purse->GetCoins(), 350);
  EXPECT_TRUE(purse->AddCoins("Ravi", 20));
  EXPECT_EQ(purse->GetCoins(), 20);
  EXPECT_EQ(Stored("Asha"), 350);
  EXPECT_EQ(Stored("Ravi"), 20);
}

TEST_F(CoinPurseTest, ChangesPastZeroOrTheLargestBalanceAreRefusedWithAWarning) {
  const int max = std::numeric_limits<int>::max();
  struct Case {
    int balance;
    bool add;
    int amount;
    // Both limits are tried one coin apart: 300 - 300 reaches 0 and passes, 299 - 300 does not;
    // max - 5 + 5 reaches max, while + 6 would overflow. Negative amounts are refused both ways,
    // so deducting -5 cannot add coins.
    bool done;
  } cases[] = {
      {300, false, 300, true},  {299, false, 300, false},  {10, false, -5, false},
      {max - 5, true, 5, true}, {max - 5, true, 6, false}, {10, true, -5, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(engine().settings().SetInt(CoinPurse::KeyFor("Asha"), c.balance));
    CoinPurse* purse = CoinPurse::Instance();
    purse->LoadCoins("Asha");
    // Cleared after LoadCoins, so that entries[0] below can only come from the change itself.
    logs().entries.clear();
    const bool done = static_cast<bool>(c.add ? purse->AddCoins("Asha", c.amount)
                                              : purse->DeductCoins("Asha", c.amount));
    SCOPED_TRACE(std::to_string(c.balance) + (c.add ? " + " : " - ") + std::to_string(c.amount));
    EXPECT_EQ(done, c.done);
    // The sum is worked out for accepted cases only, so max - 5 + 6 never overflows in the test
    // itself.
    EXPECT_EQ(Stored("Asha"), c.done ? c.balance + (c.add ? c.amount : -c.amount) : c.balance);
    EXPECT_EQ(purse->GetCoins(), Stored("Asha"));
    EXPECT_EQ(!logs().entries.empty() && logs().entries[0].level == engine::LogLevel::Warning,
              !c.done);
  }
}

TEST_F(CoinPurseTest, AStoreTransactionIsCreditedOnceAndRememberedWithTheBalance) {
  CoinPurse* purse = CoinPurse::Instance();
  EXPECT_FALSE(purse->Credited("T1"));
  ASSERT_TRUE(purse->AddCoins("Asha", 500, "T1"));
  EXPECT_TRUE(purse->Credited("T1"));
  Restart();
  purse = CoinPurse::Instance();
  purse->LoadCoins("Asha");
  EXPECT_TRUE(purse->Credited("T1"));
  EXPECT_EQ(Stored("Asha"), 500);

  // T1 was credited to Asha and is refused for Ravi too, so an id counts across names. The id with
  // a line break is refused whole, and its first part, T2, is not recorded either.
  struct Case {
    std::string transaction;
    engine::ErrorCode code;
  };
  for (const Case& c :
       {Case{"T1", engine::ErrorCode::Malformed}, Case{"T2\nT3", engine::ErrorCode::Malformed}}) {
    SCOPED_TRACE(c.transaction);
    engine::Result<void> added = purse->AddCoins("Ravi", 100, c.transaction);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().code, c.code);
    EXPECT_EQ(Stored("Ravi"), -1);
    EXPECT_FALSE(purse->Credited("T2"));
  }

  // A save that fails stores neither the coins nor the transaction, and says so.
  const std::string settings = engine().settings().path();
  std::filesystem::remove(settings);
  // A directory with something in it now stands where the settings file was, so the next save
  // cannot write there.
  std::filesystem::create_directories(settings + "/inside");
  logs().entries.clear();
  engine::Result<void> added = purse->AddCoins("Asha", 100, "T4");
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().code, engine::ErrorCode::Io);
  EXPECT_EQ(Stored("Asha"), 500);
  EXPECT_EQ(purse->GetCoins(), 500);
  EXPECT_FALSE(purse->Credited("T4"));
  EXPECT_TRUE(Logged("Coin purse: cannot add 100 coins to 500 of Asha: Cannot store"));
  // 500 coins would cover 100, so this refusal comes from the failed save and not from the balance
  // check.
  EXPECT_FALSE(purse->DeductCoins("Asha", 100));
  EXPECT_EQ(Stored("Asha"), 500);
}

}  // namespace

}  // namespace fpsclient
