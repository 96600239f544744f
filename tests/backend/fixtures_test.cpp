// The development tools that seed a backend with fixtures, seen through the servers' own
// requests as a client would see them.

#include "backend_fixture.h"

namespace backend_testing {
namespace {

using FixturesTest = BackendTest;

TEST_F(FixturesTest, AnAddedRestAccountSignsInWithItsPasswordAndBalance) {
  std::string error;
  ASSERT_TRUE(
      backend_->AddAccount({"9000000007", "Meera Iyer", "meera@example.com", "pw-7", 250}, &error))
      << error;
  const json login = LoginRest("9000000007", "pw-7");
  ASSERT_EQ(login.value("status", -1), 1) << login;
  EXPECT_EQ(login["data"]["fullName"], "Meera Iyer");
  EXPECT_EQ(login["data"]["walletPoints"], 250);
  EXPECT_NE(LoginRest("9000000007", "wrong").value("status", -1), 1);
  EXPECT_EQ(captured_->Log().find("pw-7"), std::string::npos);

  struct Case {
    backend::RestAccount account;
    const char* why;
  };
  const Case refused[] = {
      {{"9000000007", "Other", "other@example.com", "pw", 0}, "the phone number is taken"},
      {{"9000000008", "Other", "MEERA@example.com", "pw", 0}, "the e-mail address is taken"},
      {{"9000000008", "Other", "not-an-address", "pw", 0}, "the e-mail address is no address"},
      {{"9000000008", "Other", "o@example.com", "", 0}, "there is no password"},
      {{"9000000008", "Other", "o@example.com", "pw", -1}, "the balance is below nothing"},
  };
  for (const Case& c : refused) {
    error.clear();
    EXPECT_FALSE(backend_->AddAccount(c.account, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  EXPECT_EQ(backend_->WalletBalance("9000000008"), std::nullopt);
}

TEST_F(FixturesTest, AnOpenedTicketIsTheNicksOpenTicketWithTheStaffsReply) {
  std::string error;
  auto id = backend_->OpenTicket("meeraNick", "Lost", "My coins are gone", &error);
  ASSERT_TRUE(id) << error;
  ASSERT_TRUE(backend_->ReplyToTicket(*id, "Refunded", &error)) << error;
  const auto open =
      Form("support", {{"hash", H("meeraNick")}, {"name", "meeraNick"}, {"type", "2"}});
  EXPECT_EQ(open.body, "reply|My coins are gone|Refunded|" + std::to_string(*id));

  EXPECT_FALSE(backend_->OpenTicket("meeraNick", "More", "Another", &error));
  EXPECT_EQ(error, "A ticket is open already");
  EXPECT_FALSE(backend_->OpenTicket("raviNick", " ", "Text", &error));
  EXPECT_EQ(error, "Empty title or message");
}

}  // namespace
}  // namespace backend_testing
