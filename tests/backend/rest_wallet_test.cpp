// Money on the REST side over real HTTP: withdrawals, captured payments, paid game sessions with
// their history and settlement, and the balance under concurrent requests for one account.

#include <atomic>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backend_fixture.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient::backend_testing {
namespace {

// Money comes in two units here: the wallet counts whole rupees, while payment and withdrawal
// amounts are sent in hundredths, so 15000 is 150 rupees. The body helpers only build the JSON and
// leave the sending to the test, which can then change a field or send it from another thread.
class RestWalletTest : public BackendTest {
 protected:
  // A registered, signed-in account holding the given rupees; the userId of its sign-in.
  int Player(const std::string& phone, int rupees, const std::string& fullName = "Test Player") {
    RegisterRest(phone, "pw", fullName);
    // The id has to come from a sign-in; the number that registering yields is not accepted in
    // requests.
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

  // finished and crashed are sent as the numbers 0 and 1, and a lower time wins. A result with
  // both flags set counts as not finished.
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
  // The cases run in order on one wallet, each starting from the balance the one before it left:
  // 15000 takes 150 of 400, 25000 takes exactly the remaining 250, and then even 1 rupee is
  // refused.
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
  // The tax is part of the amount and is not credited: 11800 less 1800 leaves 10000, which adds
  // 100 rupees to the wallet on capture.
  auto paid = backend_->AuthorizePayment("9650", 11800, 1800);
  ASSERT_TRUE(paid) << paid.error().message;
  auto other = backend_->AuthorizePayment("9650", 5000, 0);
  ASSERT_TRUE(other) << other.error().message;
  EXPECT_NE(*paid, *other);
  // What must be a whole number of rupees is the amount after tax: 11850 less 1800 leaves 10050,
  // which is not.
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
  // A capture with figures that don't match leaves the payment open: *other is refused twice here
  // and still captured below, raising 100 to 150.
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
  // Status 1 means the request opened a session and 2 that it joined one, so the joiner gets the
  // session id of the opener.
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

  // winStatus 2 means undecided: the other player's result is still missing.
  EXPECT_EQ(Post("storeGameSessionData", Result(session, asha, 1, 0, 95.5)).body,
            json({{"status", 1}, {"winStatus", 2}}));
  // The second time of 1.0 would beat Ravi's 80.25, so if it replaced the stored 95.5 the pot
  // would go to the wrong player and the checks below would fail.
  EXPECT_EQ(Status("storeGameSessionData", Result(session, asha, 1, 0, 1.0)), 0)
      << "a result is stored once";
  // The second result settles the session: 80.25 is less than 95.5, so Ravi gets the pot of 2 * 20
  // = 40 rupees.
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
  // This result says both finished and crashed; the crash outweighs the finish, so nobody has
  // finished and each player gets 20 back rather than one getting 40.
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
  // Asha still has 20 rupees, so the fee of 1 is refused as the wrong fee for this game and not
  // for lack of money.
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
  // Each thread waits until all 50 have arrived, so the requests overlap instead of following the
  // pace at which threads are created.
  std::latch go(kRequests);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRequests; ++i) {
    threads.emplace_back([&, i] {
      // Even numbers pay a fee of 20, odd ones withdraw 10 + i rupees, such as 11 for i = 1 and 59
      // for i = 49. Together that is 500 + 875 rupees against a wallet of 500, so some have to be
      // refused whatever the order.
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

// A swarm's players on a database file, many requests at once: the money rules hold as they do
// for one player at a time, also while another program (the staff's tools) writes to the file.
class RestWalletSwarmTest : public RestWalletTest {
 protected:
  void SetUp() override {
    auto options = Defaults();
    options.dbPath = dbPath_;
    Begin(options);
  }

  // Accounts of the given rupees, added at once, each signed in: their userIds.
  std::vector<int> SignedIn(const std::string& prefix, int count, int rupees) {
    std::vector<backend::RestAccount> accounts;
    for (int i = 0; i < count; ++i) {
      // Counting from 100 gives each phone three digits after the prefix: "96" makes 96100, 96101
      // and so on, which the tests rebuild to ask for a balance.
      const std::string phone = prefix + std::to_string(100 + i);
      accounts.push_back({phone, "Player " + phone, phone + "@example.com", "pw", rupees});
    }
    EXPECT_TRUE(backend_->AddAccounts(accounts));
    std::vector<int> ids;
    for (const auto& account : accounts)
      ids.push_back(SignInRest(account.phone, "pw"));
    return ids;
  }

  // Runs each job on a thread of its own, all let go at once.
  static void AtOnce(std::vector<std::function<void()>> jobs) {
    std::latch go(static_cast<std::ptrdiff_t>(jobs.size()));
    std::vector<std::thread> threads;
    for (auto& job : jobs) {
      // Each thread refers to its job inside the parameter jobs, so the joins below have to finish
      // before the function returns.
      threads.emplace_back([&go, &job] {
        go.arrive_and_wait();
        job();
      });
    }
    for (auto& t : threads)
      t.join();
  }

  // folder_ has to be declared before dbPath_: members are initialised in that order, and dbPath_
  // asks folder_ for its path.
  engine::TempFolder folder_{"wallet-swarm-"};
  std::string dbPath_ = folder_.path() + "/backend.db";
};

TEST_F(RestWalletSwarmTest,
       WithdrawalsBeyondTheBalanceCreditsAndOnePaymentAtOnceMoveEachRupeeOnce) {
  constexpr int kStart = 400;
  constexpr int kWithdrawals = 50;
  constexpr int kCredits = 10;
  constexpr int kCaptures = 10;
  const int id = SignedIn("96", 1, kStart).at(0);
  auto payment = backend_->AuthorizePayment("96100", 5000, 0);
  ASSERT_TRUE(payment) << payment.error().message;
  // The staff's tool in another program: a connection of its own to the same file.
  auto staffOptions = Defaults();
  staffOptions.dbPath = dbPath_;
  backend::LocalBackend tools(staffOptions);

  std::atomic<int> withdrawn{0};
  std::atomic<int> granted{0};
  std::atomic<int> captured{0};
  std::atomic<int> credited{0};
  std::vector<std::function<void()>> jobs;
  for (int i = 0; i < kWithdrawals; ++i) {
    jobs.push_back([&, i] {
      // Each asks for 5 to 24 rupees. At most 400 + 50 + 10 * 3 = 480 rupees ever reach the
      // wallet, less than the fifty withdrawals want in all, so at least one is refused in any
      // order.
      const int rupees = 5 + i % 20;  // 50 ask for 700 rupees in all
      const int status = Status("withdrawPayment", Withdrawal(id, rupees * 100));
      EXPECT_TRUE(status == 0 || status == 1) << "withdrawal " << i << ": " << status;
      if (status == 1) {
        withdrawn += rupees;
        ++granted;
      }
    });
  }
  for (int i = 0; i < kCredits; ++i) {
    jobs.push_back([&] {
      const auto done = tools.CreditWallet("96100", 3);
      EXPECT_TRUE(done) << done.error().message;
      if (done) credited += 3;
    });
  }
  for (int i = 0; i < kCaptures; ++i) {
    jobs.push_back([&] {
      const json answer = Post("capturePayment", {{"apiKey", kApiKey},
                                                  {"paymentId", *payment},
                                                  {"amount", 5000},
                                                  {"amountGST", 0},
                                                  {"userId", id}})
                              .body;
      if (answer.value("status", -1) == 1) ++captured;
    });
  }
  AtOnce(std::move(jobs));

  EXPECT_EQ(captured.load(), 1) << "one payment, captured once";
  EXPECT_EQ(credited.load(), 3 * kCredits);
  EXPECT_GT(granted.load(), 0);
  EXPECT_LT(granted.load(), kWithdrawals) << "the withdrawals ask for more than there is";
  // Starts from 400, adds 50 for the single capture and 30 for the credits, and takes off what was
  // paid out; a lost update on either connection would break the sum.
  const int expected = kStart + 50 + credited.load() - withdrawn.load();
  EXPECT_GE(expected, 0);
  EXPECT_EQ(Balance("96100"), expected);
  const auto onFile = tools.WalletBalance("96100");
  ASSERT_TRUE(onFile) << onFile.error().message;
  EXPECT_EQ(*onFile, expected) << "the file as the tool reads it";
}

TEST_F(RestWalletSwarmTest, PlayersMatchedAtOnceEachPayTheirFeesOnceAndEveryPotIsPaidOnce) {
  constexpr int kPlayers = 24;
  constexpr int kSessionsEach = 3;
  // Each wallet covers exactly three fees, 60 rupees, while each player asks four times: of 96
  // requests 72 can be paid.
  constexpr int kStart = kSessionsEach * 20;
  const std::vector<int> ids = SignedIn("97", kPlayers, kStart);
  struct Seat {
    int player = 0;  // index into ids
    int slot = 0;    // 1 opened the session, 2 joined it
  };
  std::mutex mutex;
  std::map<std::string, std::vector<Seat>> sessions;
  std::vector<std::function<void()>> jobs;
  for (int p = 0; p < kPlayers; ++p) {
    for (int k = 0; k < kSessionsEach + 1; ++k) {  // one more than the wallet pays for
      jobs.push_back([&, p] {
        const json answer = Post("requestGameSession", SessionRequest(ids[p])).body;
        const int status = answer.value("status", -1);
        if (status != 1 && status != 2) return;
        // The lock covers only the note in the map, after the answer has arrived, so the requests
        // themselves still run side by side.
        std::lock_guard lock(mutex);
        sessions[answer.value("sessionId", "")].push_back({p, status});
      });
    }
  }
  AtOnce(std::move(jobs));

  int fees = 0;
  int waiting = 0;
  std::set<int> waitingPlayers;
  for (const auto& [session, seats] : sessions) {
    fees += static_cast<int>(seats.size());
    ASSERT_LE(seats.size(), 2u) << session << " has more than two players";
    if (seats.size() == 1) {
      EXPECT_EQ(seats[0].slot, 1) << session;
      ++waiting;
      waitingPlayers.insert(seats[0].player);
    } else {
      EXPECT_NE(seats[0].player, seats[1].player) << session << ": a player against itself";
      // Answers are noted in the order they arrive, so the joiner may stand before the opener. The
      // sum 1 + 2 = 3 holds either way, while two openers give 2 and two joiners 4.
      EXPECT_EQ(seats[0].slot + seats[1].slot, 3) << session << ": one opened, one joined";
    }
  }
  EXPECT_EQ(fees, kPlayers * kSessionsEach) << "every rupee of every wallet, and no more";
  // Counts players and not sessions: one player can have several waiting sessions, because a
  // request does not join its own player's, but a second player would have joined one of them.
  EXPECT_LE(waitingPlayers.size(), 1u) << "another's waiting session is joined before one opens";

  // Both players' results at once, each sent twice at once: one is taken, one pot paid.
  std::atomic<int> taken{0};
  // Every key is entered here, before the threads start, so that takenOf[session] in a job only
  // finds an entry; inserting into the map from several threads would be a data race.
  std::map<std::string, std::atomic<int>> takenOf;
  for (const auto& [session, seats] : sessions)
    takenOf[session] = 0;
  jobs.clear();
  for (const auto& entry : sessions) {
    // Named, not bound: clang 14's lambdas cannot capture a structured binding.
    const std::string& session = entry.first;
    const std::vector<Seat>& seats = entry.second;
    if (seats.size() != 2) continue;
    for (const Seat& seat : seats) {
      for (int copy = 0; copy < 2; ++copy) {
        // session and seat are copied because the loop's variables are gone when the job runs; ids
        // and takenOf are reached by reference and outlive the threads.
        jobs.push_back([&, session, seat] {
          const double time = 30.0 + seat.player;
          const json answer =
              Post("storeGameSessionData", Result(session, ids[seat.player], 1, 0, time)).body;
          if (answer.value("status", -1) == 1) {
            ++taken;
            ++takenOf[session];
          }
        });
      }
    }
  }
  AtOnce(std::move(jobs));
  for (const auto& [session, seats] : sessions) {
    EXPECT_EQ(takenOf[session].load(), seats.size() == 2 ? 2 : 0) << session;
  }
  int total = 0;
  // A balance that cannot be read counts as -1000000, which puts the total far off rather than
  // passing for an empty wallet.
  for (int p = 0; p < kPlayers; ++p)
    total += Balance("97" + std::to_string(100 + p)).value_or(-1000000);
  // A settled pot returns the two fees it took, so only waiting sessions lower the total: with two
  // of them it would be 1440 - 40 = 1400.
  EXPECT_EQ(total, kPlayers * kStart - 20 * waiting)
      << "the pots hold the fees; only a waiting session's fee is out";
}

}  // namespace
}  // namespace fpsclient::backend_testing
