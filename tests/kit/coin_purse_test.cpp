#include "kit/coin_purse.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/engine_fixture.h"

namespace {

using kit::CoinPurse;

class CoinPurseTest : public testing_support::EngineTest {
 protected:
  int Stored(const std::string& name) {
    return engine().settings().GetInt(CoinPurse::KeyFor(name), -1);
  }
};

TEST_F(CoinPurseTest, EachChangeStartsFromTheBalanceStoredForTheName) {
  CoinPurse* purse = CoinPurse::Instance();
  engine().settings().SetInt(CoinPurse::KeyFor("Asha"), 100);
  purse->LoadCoins("Asha");
  engine().settings().SetInt(CoinPurse::KeyFor("Asha"), 400);  // another screen added coins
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
    bool done;
  } cases[] = {
      {300, false, 300, true},  {299, false, 300, false},  {10, false, -5, false},
      {max - 5, true, 5, true}, {max - 5, true, 6, false}, {10, true, -5, false},
  };
  for (const Case& c : cases) {
    engine().settings().SetInt(CoinPurse::KeyFor("Asha"), c.balance);
    CoinPurse* purse = CoinPurse::Instance();
    purse->LoadCoins("Asha");
    logs().entries.clear();
    const bool done =
        c.add ? purse->AddCoins("Asha", c.amount) : purse->DeductCoins("Asha", c.amount);
    SCOPED_TRACE(std::to_string(c.balance) + (c.add ? " + " : " - ") + std::to_string(c.amount));
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(Stored("Asha"), c.done ? c.balance + (c.add ? c.amount : -c.amount) : c.balance);
    EXPECT_EQ(purse->GetCoins(), Stored("Asha"));
    EXPECT_EQ(!logs().entries.empty() && logs().entries[0].level == engine::LogLevel::Warning,
              !c.done);
  }
}

}  // namespace
