// Money on the REST side over real HTTP: withdrawals, captured payments, paid game sessions with
// their history and settlement, and the balance under concurrent requests for one account.

#include <atomic>
#include <latch>
#include <thread>

#include "backend_fixture.h"

namespace fpsclient::backend_testing {
namespace {

class RestWalletTest : public BackendTest {
 protected:
  // A registered, signed-in account holding the given rupees; the userId of its sign-in.
  int Player(const std::string& phone, int rupees, const std::string& fullName = "Test Player") {
    RegisterRest(phone, "pw", fullName);
    int id = SignInRest(phone, "pw");
    if (rupees > 0) {
      EXPECT_TRUE(backend_->CreditWallet(phone, rupees));
    }
    return id;
  }

  json Withdrawal(int id, json amount) {
    return {{"apiKey", kApiKey},
            {"userId", id},
            {"beneficiaryName", "A Rao"},
            {"bankName", "Some Bank"},
            {"bankAccountNumber", "0012345678"},
            {"ifscCode", "SBIN0001"},
            {"amount", amount}};
  }

  json SessionRequest(int id) {
    return {{"apiKey", kApiKey}, {"userId", id}, {"gameId", 3}, {"betAmount", 20}};
  }

  json Result(const std::string& session, int id, int finished, int crashed, double time) {
    return {{"apiKey", kApiKey},
            {"sessionId", session},
            {"userId", id},
            {"gameId", 3},
            {"data", {{"hasCrashed", crashed}, {"finishTime", time}, {"hasFinished", finished}}}};
  }

  json History(int id) {
    return Post("gamesPlayedByUserGameIdM", {{"apiKey", kApiKey}, {"userId", id}, {"gameId", 3}})
        .body;
  }
};

TEST_F(RestWalletTest, AWithdrawalTakesWholeRupeesWithinTheBalanceOnly) {
  int id = Player("9600", 400);
  struct Case {
    json amount;
    int status;
    int balanceAfter;
  };
  const Case cases[] = {
      {150, 0, 400},                                         // 1.50 rupees: not a whole rupee
      {0, 0, 400},       {-10000, 0, 400}, {40100, 0, 400},  // above the balance
      {"10000", 0, 400},                                     // a number is required
      {15000, 1, 250},   {25000, 1, 0},    {100, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Status("withdrawPayment", Withdrawal(id, c.amount)), c.status) << c.amount;
    EXPECT_EQ(Balance("9600"), c.balanceAfter) << c.amount;
  }
  json noBank = Withdrawal(id, 100);
  noBank["bankName"] = " ";
  ASSERT_TRUE(backend_->CreditWallet("9600", 1));
  EXPECT_EQ(Status("withdrawPayment", noBank), 0);
  EXPECT_EQ(Balance("9600"), 1);
}

TEST_F(RestWalletTest, AnAuthorisedPaymentIsCapturedOnceWithoutItsTaxForItsAmountsOnly) {
  int id = Player("9650", 0);
  auto paid = backend_->AuthorizePayment("9650", 11800, 1800);
  ASSERT_TRUE(paid) << paid.error().message;
  auto other = backend_->AuthorizePayment("9650", 5000, 0);
  ASSERT_TRUE(other) << other.error().message;
  EXPECT_NE(*paid, *other);
  EXPECT_FALSE(backend_->AuthorizePayment("9650", 11850, 1800)) << "99.50 rupees";
  EXPECT_FALSE(backend_->AuthorizePayment("9650", 100, 200)) << "more tax than amount";
  EXPECT_FALSE(backend_->AuthorizePayment("9651", 10000, 0)) << "no such account";
  auto capture = [&](const std::string& paymentId, int amount, int tax) {
    return json{{"apiKey", kApiKey},
                {"paymentId", paymentId},
                {"amount", amount},
                {"amountGST", tax},
                {"userId", id}};
  };
  EXPECT_EQ(Status("capturePayment", capture(*other, 9000, 0)), 0) << "another amount";
  EXPECT_EQ(Status("capturePayment", capture(*other, 5000, 100)), 0) << "another tax";
  EXPECT_EQ(Post("capturePayment", capture(*paid, 11800, 1800)).body,
            json({{"status", 1}, {"walletPoints", 100}}));
  EXPECT_EQ(Status("capturePayment", capture(*paid, 11800, 1800)), 0) << "the same payment again";
  EXPECT_EQ(Post("capturePayment", capture(*other, 5000, 0)).body,
            json({{"status", 1}, {"walletPoints", 150}}));
  EXPECT_EQ(Balance("9650"), 150);
}

TEST_F(RestWalletTest, TheSecondPlayerJoinsTheWaitingSessionAndBothSeeItInTheirHistory) {
  int asha = Player("9700", 100, "Asha");
  int ravi = Player("9701", 100, "Ravi");
  auto first = Post("requestGameSession", SessionRequest(asha)).body;
  ASSERT_EQ(first.value("status", -1), 1);
  std::string session = first.value("sessionId", "");

  auto waiting = History(asha);
  ASSERT_EQ(waiting.value("status", -1), 1);
  ASSERT_EQ(waiting["data"].size(), 1u);
  EXPECT_EQ(waiting["data"][0].value("opponentPlayer", "?"), "");
  EXPECT_EQ(waiting["data"][0].value("betAmount", 0), 20);

  auto second = Post("requestGameSession", SessionRequest(ravi)).body;
  EXPECT_EQ(second.value("status", -1), 2);
  EXPECT_EQ(second.value("sessionId", ""), session);
  EXPECT_EQ(History(asha)["data"][0].value("opponentPlayer", ""), "Ravi");
  EXPECT_EQ(History(ravi)["data"][0].value("opponentPlayer", ""), "Asha");
  EXPECT_EQ(Balance("9700"), 80);
  EXPECT_EQ(Balance("9701"), 80);
  EXPECT_EQ(LoginRest("9700", "pw")["data"].value("gamesPlayed", 0), 1);

  // A player's own waiting session is not joined by that player's next request.
  auto third = Post("requestGameSession", SessionRequest(asha)).body;
  EXPECT_EQ(third.value("status", -1), 1);
  EXPECT_NE(third.value("sessionId", ""), session);
  auto history = History(asha)["data"];
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].value("game", ""), third.value("sessionId", "")) << "newest first";
}

TEST_F(RestWalletTest, TheFasterFinisherWinsThePotOnceBothResultsAreIn) {
  int asha = Player("9800", 20, "Asha");
  int ravi = Player("9801", 20, "Ravi");
  std::string session = Post("requestGameSession", SessionRequest(asha)).body["sessionId"];
  ASSERT_EQ(Status("requestGameSession", SessionRequest(ravi)), 2);

  EXPECT_EQ(Post("storeGameSessionData", Result(session, asha, 1, 0, 95.5)).body,
            json({{"status", 1}, {"winStatus", 2}}));
  EXPECT_EQ(Status("storeGameSessionData", Result(session, asha, 1, 0, 1.0)), 0)
      << "a result is stored once";
  EXPECT_EQ(Post("storeGameSessionData", Result(session, ravi, 1, 0, 80.25)).body,
            json({{"status", 1}, {"winStatus", 1}}));
  EXPECT_EQ(Balance("9800"), 0);
  EXPECT_EQ(Balance("9801"), 40);

  auto won = History(ravi)["data"][0];
  EXPECT_EQ(won.value("winStatus", -1), 1);
  EXPECT_EQ(won.value("winAmount", -1), 40);
  auto lost = History(asha)["data"][0];
  EXPECT_EQ(lost.value("winStatus", -1), 0);
  EXPECT_EQ(lost.value("winAmount", -1), 0);
}

TEST_F(RestWalletTest, WhenNobodyFinishesBothFeesGoBack) {
  int asha = Player("9850", 20);
  int ravi = Player("9851", 20);
  std::string session = Post("requestGameSession", SessionRequest(asha)).body["sessionId"];
  ASSERT_EQ(Status("requestGameSession", SessionRequest(ravi)), 2);
  EXPECT_EQ(Status("storeGameSessionData", Result(session, asha, 0, 1, 0)), 1);
  EXPECT_EQ(Status("storeGameSessionData", Result(session, ravi, 1, 1, 30)), 1);
  EXPECT_EQ(Balance("9850"), 20);
  EXPECT_EQ(Balance("9851"), 20);
}

TEST_F(RestWalletTest, AResultNeedsAnOpponentAndAPlayerOfTheSession) {
  int asha = Player("9870", 40);
  int ravi = Player("9871", 0);
  std::string session = Post("requestGameSession", SessionRequest(asha)).body["sessionId"];
  EXPECT_EQ(Status("storeGameSessionData", Result(session, asha, 1, 0, 10)), 0) << "no opponent";
  EXPECT_EQ(Status("storeGameSessionData", Result(session, ravi, 1, 0, 10)), 0) << "not a player";
  EXPECT_EQ(Status("requestGameSession", SessionRequest(ravi)), 0) << "no money for the fee";
  json otherFee = SessionRequest(asha);
  otherFee["betAmount"] = 1;
  EXPECT_EQ(Status("requestGameSession", otherFee), 0);
  EXPECT_EQ(Balance("9870"), 20);
}

TEST_F(RestWalletTest, ConcurrentWithdrawalsAndFeesNeverOverdrawAndArePaidExactlyOnce) {
  constexpr int kStart = 500;
  constexpr int kRequests = 50;
  int id = Player("9900", kStart);
  std::atomic<int> paid{0};
  std::atomic<int> accepted{0};
  std::atomic<int> sessions{0};
  std::latch go(kRequests);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRequests; ++i) {
    threads.emplace_back([&, i] {
      bool fee = i % 2 == 0;
      int rupees = fee ? 20 : 10 + i;
      json body = fee ? SessionRequest(id) : Withdrawal(id, rupees * 100);
      go.arrive_and_wait();
      int status = Status(fee ? "requestGameSession" : "withdrawPayment", body);
      if (status == 1 || status == 2) {
        paid += rupees;
        ++accepted;
        if (fee) ++sessions;
      } else {
        EXPECT_EQ(status, 0) << "request " << i << " got no answer";
      }
    });
  }
  for (auto& t : threads)
    t.join();

  EXPECT_GT(accepted.load(), 0);
  EXPECT_LT(accepted.load(), kRequests) << "the requests ask for more than the wallet holds";
  EXPECT_EQ(Balance("9900"), kStart - paid.load());
  EXPECT_EQ(History(id)["data"].size(), static_cast<std::size_t>(sessions.load()));
}

}  // namespace
}  // namespace fpsclient::backend_testing
