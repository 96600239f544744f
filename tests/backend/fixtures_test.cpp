// The development tools that seed a backend with fixtures, seen through the servers' own
// requests as a client would see them.

#include <cstdint>
#include <functional>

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
    ASSERT_FALSE(refusal) << c.why;
    EXPECT_EQ(refusal.error().kind, c.kind) << c.why;
    EXPECT_FALSE(refusal.error().message.empty()) << c.why;
  }
  EXPECT_EQ(Balance("9000000008"), std::nullopt);
}

// Each refusal of the staff's tools says why in words, and by its kind whether the arguments, a
// missing account or ticket, or the data stood in the way.
TEST_F(FixturesTest, TheStaffsToolsNameTheKindOfEachRefusal) {
  ASSERT_TRUE(backend_->AddAccount({"9100", "Ravi Rao", "ravi@example.com", "pw", 0}));
  ASSERT_TRUE(backend_->CreditWallet("9100", INT32_MAX));
  ASSERT_TRUE(backend_->AddPlayer("ravi", "raviNick", "pw", 10));
  ASSERT_TRUE(backend_->AddFriend("ravi", "amy"));
  using enum backend::ErrorKind;
  struct Case {
    const char* what;
    std::function<backend::Result<void>(backend::LocalBackend&)> tool;
    backend::ErrorKind kind;
  };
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
  EXPECT_EQ(backend_->AuthorizePayment("9100", 150, 0).error().kind, Invalid) << "1.50 rupees";
  EXPECT_EQ(backend_->AuthorizePayment("9999", 100, 0).error().kind, NotFound);
  EXPECT_EQ(backend_->WalletBalance("9999").error().kind, NotFound);
}

TEST_F(FixturesTest, AnOpenedTicketIsTheNicksOpenTicketWithTheStaffsReply) {
  auto id = backend_->OpenTicket("meeraNick", "Lost", "My coins are gone");
  ASSERT_TRUE(id) << id.error().message;
  const auto replied = backend_->ReplyToTicket(*id, "Refunded");
  ASSERT_TRUE(replied) << replied.error().message;
  const auto open =
      Form("support", {{"hash", H("meeraNick")}, {"name", "meeraNick"}, {"type", "2"}});
  EXPECT_EQ(open.body, "reply|My coins are gone|Refunded|" + std::to_string(*id));

  const auto second = backend_->OpenTicket("meeraNick", "More", "Another");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, backend::ErrorKind::Conflict);
  EXPECT_EQ(second.error().message, "A ticket is open already");
  const auto blank = backend_->OpenTicket("raviNick", " ", "Text");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().kind, backend::ErrorKind::Invalid);
  EXPECT_EQ(blank.error().message, "Empty title or message");
}

}  // namespace
}  // namespace fpsclient::backend_testing
