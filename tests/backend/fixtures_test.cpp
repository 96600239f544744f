// The development tools that seed a backend with fixtures, seen through the servers' own
// requests as a client would see them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend_fixture.h"

namespace fpsclient::backend_testing {
namespace {

using FixturesTest = BackendTest;

TEST_F(FixturesTest, AnAddedRestAccountSignsInWithItsPasswordAndBalance) {
  const auto added =
      backend_->AddAccount({"9000000007", "Meera Iyer", "meera@example.com", "pw-7", 250});
  ASSERT_TRUE(added) << added.error().message;
  const json login = LoginRest("9000000007", "pw-7");
  ASSERT_EQ(login.value("status", -1), 1) << login;
  EXPECT_EQ(login["data"]["fullName"], "Meera Iyer");
  EXPECT_EQ(login["data"]["walletPoints"], 250);
  EXPECT_NE(LoginRest("9000000007", "wrong").value("status", -1), 1);
  // Neither adding the account nor signing in may write the password to the log.
  EXPECT_EQ(captured_->Log().find("pw-7"), std::string::npos);

  struct Case {
    backend::RestAccount account;
    backend::ErrorKind kind;
    const char* why;
  };
  using enum backend::ErrorKind;
  const Case refused[] = {
      {{"9000000007", "Other", "other@example.com", "pw", 0},
       Conflict,
       "the phone number is taken"},
      {{"9000000008", "Other", "MEERA@example.com", "pw", 0}, Conflict, "the e-mail is taken"},
      {{"9000000008", "Other", "not-an-address", "pw", 0}, Invalid, "the e-mail is no address"},
      {{"9000000008", "Other", "o@example.com", "", 0}, Invalid, "there is no password"},
      {{"9000000008", "Other", "o@example.com", "pw", -1}, Invalid, "the balance is below nothing"},
  };
  for (const Case& c : refused) {
    const auto refusal = backend_->AddAccount(c.account);
    // The refusal is asserted before error() is read, since a result that succeeded holds no
    // error.
    ASSERT_FALSE(refusal) << c.why;
    EXPECT_EQ(refusal.error().kind, c.kind) << c.why;
    EXPECT_FALSE(refusal.error().message.empty()) << c.why;
  }
  // Four rows tried this number, and none of them may have left an account.
  EXPECT_EQ(Balance("9000000008"), std::nullopt);
}

// Each refusal of the staff's tools says why in words, and by its kind whether the arguments, a
// missing account or ticket, or the data stood in the way.
TEST_F(FixturesTest, TheStaffsToolsNameTheKindOfEachRefusal) {
  ASSERT_TRUE(backend_->AddAccount({"9100", "Ravi Rao", "ravi@example.com", "pw", 0}));
  // Fills the wallet to the top: 0 + 2147483647. The later credit of 1 would need 2147483648,
  // which a 32-bit int cannot hold, hence its Conflict.
  ASSERT_TRUE(backend_->CreditWallet("9100", INT32_MAX));
  ASSERT_TRUE(backend_->AddPlayer("ravi", "raviNick", "pw", 10));
  // No player named amy is added in this test, so a friend's name need not belong to an account.
  ASSERT_TRUE(backend_->AddFriend("ravi", "amy"));
  using enum backend::ErrorKind;
  struct Case {
    const char* what;
    std::function<backend::Result<void>(backend::LocalBackend&)> tool;
    backend::ErrorKind kind;
  };
  // Each row breaks one rule against the accounts set up above. The friend added twice is the pair
  // from the set-up. The purchases "0|1" fail for a player who exists, while "0,1-" is well formed
  // and fails only because the player is missing.
  const Case cases[] = {
      {"no rupees", [](auto& b) { return b.CreditWallet("9100", 0); }, Invalid},
      {"a wallet of nobody", [](auto& b) { return b.CreditWallet("9999", 5); }, NotFound},
      {"a full wallet", [](auto& b) { return b.CreditWallet("9100", 1); }, Conflict},
      {"a player without a password", [](auto& b) { return b.AddPlayer("x", "x", "", 0); },
       Invalid},
      {"a player's name taken", [](auto& b) { return b.AddPlayer("ravi", "r2", "pw", 0); },
       Conflict},
      {"a reply to no ticket", [](auto& b) { return b.ReplyToTicket(77, "Hello"); }, NotFound},
      {"a ban of nobody", [](auto& b) { return b.SetBanned("nobody", true); }, NotFound},
      {"nobody activated", [](auto& b) { return b.ActivatePlayer("nobody"); }, NotFound},
      {"a friend named with '|'", [](auto& b) { return b.AddFriend("ravi", "a|b"); }, Invalid},
      {"a friend of nobody", [](auto& b) { return b.AddFriend("nobody", "amy"); }, NotFound},
      {"a friend twice", [](auto& b) { return b.AddFriend("ravi", "amy"); }, Conflict},
      {"purchases with '|'", [](auto& b) { return b.SetPurchases("ravi", "0|1"); }, Invalid},
      {"purchases of nobody", [](auto& b) { return b.SetPurchases("nobody", "0,1-"); }, NotFound},
  };
  for (const Case& c : cases) {
    const auto refusal = c.tool(*backend_);
    ASSERT_FALSE(refusal) << c.what;
    EXPECT_EQ(refusal.error().kind, c.kind) << c.what << ": " << refusal.error().message;
    EXPECT_FALSE(refusal.error().message.empty()) << c.what;
  }
  EXPECT_EQ(Balance("9100"), INT32_MAX) << "no refusal moved money";
  // The amount is in hundredths of a rupee: 150 is 1.50 and is refused as not whole, while the 100
  // of the next line is one rupee and fails only for want of an account.
  EXPECT_EQ(backend_->AuthorizePayment("9100", 150, 0).error().kind, Invalid) << "1.50 rupees";
  EXPECT_EQ(backend_->AuthorizePayment("9999", 100, 0).error().kind, NotFound);
  // Balance in the fixture relies on this kind: it turns NotFound into no value and fails the test
  // for any other.
  EXPECT_EQ(backend_->WalletBalance("9999").error().kind, NotFound);
}

// A swarm's players are seeded as lists: every entry signs in with its own password.
TEST_F(FixturesTest, ListsOfAccountsAndPlayersAreAddedWholeAndSignIn) {
  constexpr int kCount = 40;
  std::vector<backend::RestAccount> accounts;
  std::vector<backend::LoginPlayer> players;
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    // The index goes into every member, so entries do not collide and a mix-up between them shows.
    // Balances run from 0 to 39, the players' coins from 100 to 139.
    accounts.push_back({"93000000" + n, "Player " + n, "p" + n + "@example.com", "pw-" + n, i});
    players.push_back({"swarm" + n, "swarmNick" + n, "pass-" + n, 100 + i});
  }
  const auto addedAccounts = backend_->AddAccounts(accounts);
  ASSERT_TRUE(addedAccounts) << addedAccounts.error().message;
  const auto addedPlayers = backend_->AddPlayers(players);
  ASSERT_TRUE(addedPlayers) << addedPlayers.error().message;
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(Balance(accounts[i].phone), i) << accounts[i].phone;
  // Each hash is checked by a real sign-in; a few of either list, the last ones too.
  for (int i : {0, 17, kCount - 1}) {
    const json login = LoginRest(accounts[i].phone, accounts[i].password);
    EXPECT_EQ(login.value("status", -1), 1) << accounts[i].phone << ": " << login;
    // This is the next entry's password; the remainder wraps the last entry round to the first:
    // (39 + 1) % 40 = 0.
    EXPECT_NE(LoginRest(accounts[i].phone, accounts[(i + 1) % kCount].password).value("status", -1),
              1)
        << "another entry's password";
    // at() throws on a reply with too few fields, which fails the test, where [] would read past
    // the end.
    const auto signedIn = SignIn(players[i].loginName, players[i].password);
    EXPECT_EQ(signedIn.at(0), "success") << players[i].loginName;
    EXPECT_EQ(signedIn.at(2), players[i].nickName);
    EXPECT_EQ(signedIn.at(10), std::to_string(100 + i)) << "the coins of " << players[i].loginName;
  }
  const std::string log = captured_->Log();
  // Entry 17 was both added and signed in above, so either step could have logged its passwords.
  EXPECT_EQ(log.find("pw-17"), std::string::npos);
  EXPECT_EQ(log.find("pass-17"), std::string::npos);
  EXPECT_TRUE(backend_->AddAccounts({})) << "an empty list adds nothing";
}

// A list is added whole or not at all: one taken or unusable entry, wherever it stands, leaves
// every other entry of the list out, and the refusal names that entry.
TEST_F(FixturesTest, AListWithOneTakenOrUnusableEntryAddsNoneAndNamesIt) {
  ASSERT_TRUE(backend_->AddAccount({"9400", "Ravi Rao", "ravi@example.com", "pw", 0}));
  ASSERT_TRUE(backend_->AddPlayer("ravi", "raviNick", "pw", 10));
  // Builds five good accounts, 9410 to 9414, and puts the odd one at index `at`, which may be 0 to
  // 5; 5 places it last. Good entries from that index on move up by one.
  auto accounts = [](const backend::RestAccount& odd, std::size_t at) {
    std::vector<backend::RestAccount> list;
    for (int i = 0; i < 5; ++i) {
      const std::string n = std::to_string(i);
      list.push_back({"941" + n, "Player " + n, "q" + n + "@example.com", "pw", 5});
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), odd);
    return list;
  };
  using enum backend::ErrorKind;
  struct AccountCase {
    const char* what;
    backend::RestAccount odd;
    std::size_t at;
    backend::ErrorKind kind;
    const char* named;
  };
  const AccountCase accountCases[] = {
      {"a phone of the database", {"9400", "X", "x@example.com", "pw", 0}, 3, Conflict, "9400"},
      {"an e-mail of the database",
       {"9420", "X", "RAVI@example.com", "pw", 0},
       5,
       Conflict,
       "9420"},
      {"a phone of an earlier entry", {"9412", "X", "x@example.com", "pw", 0}, 4, Conflict, "9412"},
      {"an e-mail of an earlier entry",
       {"9420", "X", "q0@example.com", "pw", 0},
       2,
       Conflict,
       "9420"},
      {"no password", {"9420", "X", "x@example.com", "", 0}, 4, Invalid, "entry 4"},
      {"a balance below nothing", {"9420", "X", "x@example.com", "pw", -1}, 0, Invalid, "entry 0"},
  };
  for (const AccountCase& c : accountCases) {
    const auto refusal = backend_->AddAccounts(accounts(c.odd, c.at));
    ASSERT_FALSE(refusal) << c.what;
    EXPECT_EQ(refusal.error().kind, c.kind) << c.what << ": " << refusal.error().message;
    // For a Conflict this is the entry's phone number, even where the e-mail is what clashes; for
    // Invalid it is the position.
    EXPECT_NE(refusal.error().message.find(c.named), std::string::npos)
        << c.what << ": " << refusal.error().message;
    // Positions count from 0 in the list as passed, the odd entry included.
    EXPECT_NE(refusal.error().message.find("entry " + std::to_string(c.at)), std::string::npos)
        << c.what << ": " << refusal.error().message;
    // The same five accounts go into each row, so one left behind would also get in the way of the
    // next row.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Balance("941" + std::to_string(i)), std::nullopt) << c.what << ": entry " << i;
    EXPECT_EQ(Balance("9420"), std::nullopt) << c.what;
  }

  auto players = [](const backend::LoginPlayer& odd, std::size_t at) {
    std::vector<backend::LoginPlayer> list;
    for (int i = 0; i < 5; ++i)
      list.push_back({"lp" + std::to_string(i), "lpNick" + std::to_string(i), "pw", 1});
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), odd);
    return list;
  };
  struct PlayerCase {
    const char* what;
    backend::LoginPlayer odd;
    std::size_t at;
    backend::ErrorKind kind;
    const char* named;
  };
  // In the second row lp1 already stands at index 1, so its repeat at 3 is the entry to be named.
  // A Conflict quotes the login name, and Invalid gives the position alone.
  const PlayerCase playerCases[] = {
      {"a name of the database", {"ravi", "r2", "pw", 0}, 5, Conflict, "'ravi'"},
      {"a name of an earlier entry", {"lp1", "r2", "pw", 0}, 3, Conflict, "'lp1'"},
      {"a name with '|'", {"a|b", "r2", "pw", 0}, 1, Invalid, "entry 1"},
      {"no password", {"lp9", "r2", "", 0}, 2, Invalid, "entry 2"},
  };
  for (const PlayerCase& c : playerCases) {
    const auto refusal = backend_->AddPlayers(players(c.odd, c.at));
    ASSERT_FALSE(refusal) << c.what;
    EXPECT_EQ(refusal.error().kind, c.kind) << c.what << ": " << refusal.error().message;
    EXPECT_NE(refusal.error().message.find(c.named), std::string::npos)
        << c.what << ": " << refusal.error().message;
    EXPECT_NE(refusal.error().message.find("entry " + std::to_string(c.at)), std::string::npos)
        << c.what << ": " << refusal.error().message;
    for (int i = 0; i < 5; ++i) {
      // Activating a name that is not stored fails with NotFound, which makes the call a test of
      // absence.
      const auto absent = backend_->ActivatePlayer("lp" + std::to_string(i));
      ASSERT_FALSE(absent) << c.what << ": entry " << i << " was added";
      EXPECT_EQ(absent.error().kind, NotFound) << c.what;
    }
  }
  // Nothing of the refused lists stands in the way of the same lists without their odd entry.
  EXPECT_TRUE(backend_->AddAccounts(accounts({"9420", "X", "x@example.com", "pw", 0}, 5)));
  // The odd entry is now usable and stands last, so all six players go in.
  EXPECT_TRUE(backend_->AddPlayers(players({"lp9", "r2", "pw", 0}, 5)));
  // 9414 is the last of the five good accounts, each of which starts with a balance of 5.
  EXPECT_EQ(Balance("9414"), 5);
}

TEST_F(FixturesTest, AnOpenedTicketIsTheNicksOpenTicketWithTheStaffsReply) {
  // No player with this nickname is added first: a ticket hangs on the nickname alone. The result
  // holds the new ticket's id, which the reply needs.
  auto id = backend_->OpenTicket("meeraNick", "Lost", "My coins are gone");
  ASSERT_TRUE(id) << id.error().message;
  const auto replied = backend_->ReplyToTicket(*id, "Refunded");
  ASSERT_TRUE(replied) << replied.error().message;
  const auto open =
      Form("support", {{"hash", H("meeraNick")}, {"name", "meeraNick"}, {"type", "2"}});
  EXPECT_EQ(open.body, "reply|My coins are gone|Refunded|" + std::to_string(*id));

  // The staff's reply does not close the ticket, so a second one for the same nickname is still a
  // Conflict.
  const auto second = backend_->OpenTicket("meeraNick", "More", "Another");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, backend::ErrorKind::Conflict);
  EXPECT_EQ(second.error().message, "A ticket is open already");
  // raviNick has no ticket open, so the title is the only reason left; a single space counts as
  // empty.
  const auto blank = backend_->OpenTicket("raviNick", " ", "Text");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().kind, backend::ErrorKind::Invalid);
  EXPECT_EQ(blank.error().message, "Empty title or message");
}

}  // namespace
}  // namespace fpsclient::backend_testing
