#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fpsclient/kit/login_settings.h"
#include "fpsclient/login/qn_user_support.h"
#include "login_fixture.h"
#include "support/hostile_server.h"

namespace fpsclient::login_testing {
namespace {

using testing_support::Hostility;

// A signed-in player on the login screen, whose login server then becomes one that reads each
// request and drops the kept-alive connection without a byte of answer.
class AccountDeliveryTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    server.Answer(Path("login"), 200, SignInReply());
    server.Answer(Path("support"), 200, "none");
    SignIn();
    ASSERT_TRUE(login().isLogin);
    kit::LoginSettings::Instance()->hostPath = hostile.Url("/game");
  }
  qn_UserSupport& support() { return *engine().FindObjectOfType<qn_UserSupport>(); }

  testing_support::HostileServer hostile;
};

// Sent again by the library, a registration or a change that went through would be refused the
// second time ("already exist") and the player told it failed.
TEST_F(AccountDeliveryTest, PostsThatChangeTheAccountAreNeverSentTwice) {
  const std::vector<std::pair<const char*, std::function<void()>>> posts = {
      {"registration", [this] { login().SinUp("bob", "Bob", "pw-bob-1", "bob@example.com"); }},
      {"reset key", [this] { login().RequestNewPassword("ann", "ann@example.com"); }},
      {"password reset", [this] { login().ResetPassword("ann", "pw-ann-2"); }},
      {"password change", [this] { login().ChangePassword("pw-ann-1", "pw-ann-2"); }},
      {"ticket",
       [this] {
         Type("TitleInput", "Lost coins");
         Type("ContentInput", "My coins went missing after a match.");
         Tap("Send");
       }},
      {"ticket closing",
       [this] {
         support().PendingReplyID = 43;
         support().CloseTicket();
       }},
  };
  for (auto& [name, post] : posts) {
    SCOPED_TRACE(name);
    // A plain exchange first leaves a kept-alive connection for the post to find.
    hostile.Behave(Hostility::None);
    store().GetUserInfo("ann");
    Idle();
    const int before = hostile.requests();
    hostile.Behave(Hostility::DropAfterReading);
    post();
    Idle();
    EXPECT_EQ(hostile.requests(), before + 1);
    EXPECT_FALSE(login().isRequesting);
    EXPECT_FALSE(support().sending);
  }
}

}  // namespace
}  // namespace fpsclient::login_testing
