/*
 * Runs the registration, password reset and password change forms of the login scene and compares
 * the request bodies and the message line with exact texts. The helpers open a panel, fill its
 * fields by object name, tap its button and then idle, so the checks can read the outcome straight
 * away. Replies are scripted before the tap that sends the request. Recorded requests pile up
 * until Start clears them, which is why some counts and indexes below include earlier requests of
 * the same test.
 */
#include "login_fixture.h"

namespace fpsclient::login_testing {
namespace {

class AccountTest : public LoginTest {
 protected:
  // A panel change takes effect only after part of its animation has run, so the idle has to come
  // before any typing into the new panel.
  void OpenPanel(int panel) {
    login().ChangePanel(panel);
    Idle();
  }
  void SignUp(const std::string& email = "ann@example.com") {
    OpenPanel(1);
    Type("SignUpUserName", "ann");
    Type("SignUpNickName", "Ann");
    Type("SignUpPassword", "pw-ann-1");
    Type("SignUpRePassword", "pw-ann-1");
    Type("SignUpEmail", email);
    Tap("SignUpAccount");
    Idle();
  }
  // Reopens panel 6 itself because a successful request moves on to panel 7; that lets a test call
  // it twice in a row.
  void AskForKey() {
    OpenPanel(6);
    Type("ResetUserName", "ann");
    Type("ResetEmail", "ann@example.com");
    Tap("SendResetKey");
    Idle();
  }
};

TEST_F(AccountTest, RegistrationSendsEveryFieldInOrderWithTheVerificationSwitches) {
  struct Case {
    bool verify;
    std::string typedEmail, email, verification;
  };
  // With verification on, the typed address is sent, or "none" when it is empty, and the switch is
  // "0". With verification off, even a typed address is replaced by "none" and the switch is "1".
  const Case cases[] = {
      {true, "ann@example.com", "ann@example.com", "0"},
      {true, "", "none", "0"},
      {false, "ann@example.com", "none", "1"},
  };
  server.Answer(Path("register"), 200, "success");
  for (const Case& c : cases) {
    // The settings are applied by a new start, which also clears the recorded requests, so exactly
    // one registration is expected per case. The scripted reply stays in place.
    Start({{"requireEmailVerification", c.verify}, {"oneEmailManyAccounts", true}});
    if (c.typedEmail.empty()) {
      // The form itself wants the e-mail when verification is on; the controller is asked
      // directly for this case.
      login().SinUp("ann", "Ann", "pw-ann-1", "");
      Idle();
    } else {
      SignUp(c.typedEmail);
    }
    const auto sent = server.RequestsTo(Path("register"));
    ASSERT_EQ(sent.size(), 1u) << c.typedEmail;
    // The hash covers the name directly followed by the password, "ann" + "pw-ann-1". The uIP
    // value comes from the first field of the start reply.
    EXPECT_EQ(sent[0].body,
              "name=ann&nick=Ann&password=pw-ann-1&kills=0&deaths=0&score=0&coins=100"
              "&email=" +
                  engine::WebForm::EncodeComponent(c.email) + "&multiemail=1&emailVerification=" +
                  c.verification + "&uIP=10.0.0.7&hash=" + Hash("annpw-ann-1"))
        << "verify " << c.verify << " typed " << c.typedEmail;
    EXPECT_TRUE(Shown("Panel4"));
    EXPECT_EQ(Text("LogText"), "Register success!");
  }
}

TEST_F(AccountTest, ARegistrationRefusalShowsItsMessage) {
  server.Answer(Path("register"), 200, "3");
  SignUp();
  EXPECT_EQ(Text("LogText"), "User with this name already exist");
  EXPECT_TRUE(Shown("Panel1"));
  EXPECT_FALSE(login().isRequesting);
}

TEST_F(AccountTest, AFailedRegistrationIsOnlyLogged) {
  server.Answer(Path("register"), 502, "gateway");
  SignUp();
  EXPECT_EQ(Text("LogText"), "");
  EXPECT_TRUE(Shown("Panel1"));
  EXPECT_FALSE(Shown("LoadingUI"));
  EXPECT_FALSE(Logged("pw-ann-1"));
}

TEST_F(AccountTest, EveryResetRequestMakesANewKeyAndOnlyTheLastOnePasses) {
  server.Answer(Path("resetpassword"), 200, "success");
  AskForKey();
  const std::string first = login().GetKey();
  // Three characters of prefix, "LS-", plus eight more.
  ASSERT_EQ(first.size(), 11u);
  EXPECT_TRUE(first.starts_with("LS-"));
  EXPECT_TRUE(Shown("Panel7"));
  EXPECT_EQ(Text("LogText"), "An email with your reset key has ben send to your email-address");
  auto sent = server.RequestsTo(Path("resetpassword"));
  ASSERT_EQ(sent.size(), 1u);
  // Step 1 hashes the e-mail address in its plain form, not as encoded in the body; step 2 further
  // down hashes the account name.
  EXPECT_EQ(sent[0].body, "name=ann&email=ann%40example.com&key=" + first +
                              "&step=1&hash=" + Hash("ann@example.com"));

  AskForKey();
  const std::string second = login().GetKey();
  EXPECT_NE(second, first);

  Type("ResetKey", first);
  Type("ResetNewPassword", "pw-new-2");
  Type("ResetRePassword", "pw-new-2");
  Tap("SetNewPassword");
  Idle();
  EXPECT_EQ(Text("LogText"), "The reset key is not correct.");
  // The old key is refused by the client: the count stays at the two step 1 requests.
  EXPECT_EQ(server.Count(Path("resetpassword")), 2u);

  Type("ResetKey", second);
  // The password fields still hold what was typed for the refused try, so replacing the key is
  // enough.
  Tap("SetNewPassword");
  Idle();
  sent = server.RequestsTo(Path("resetpassword"));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].body,
            "name=ann&password=pw-new-2&key=" + second + "&step=2&hash=" + Hash("ann"));
  EXPECT_EQ(Text("LogText"), "your password has been reset successfully,you can sign in now.");
  EXPECT_TRUE(Shown("Panel0"));
}

TEST_F(AccountTest, TheResetFormRestartsTheRecoveryWhenNoKeyWasMade) {
  // Panel 7 is opened without asking for a key first, so there is nothing to compare the typed one
  // with.
  OpenPanel(7);
  Type("ResetKey", "LS-whatever");
  Type("ResetNewPassword", "pw-new-2");
  Type("ResetRePassword", "pw-new-2");
  Tap("SetNewPassword");
  Idle();
  EXPECT_TRUE(Shown("Panel6"));
  EXPECT_EQ(server.Count(Path("resetpassword")), 0u);
}

TEST_F(AccountTest, AResetForAnUnknownAccountShowsItsMessage) {
  server.Answer(Path("resetpassword"), 200, "9");
  AskForKey();
  EXPECT_EQ(Text("LogText"), "User or email is not found, or they are not of the same account.");
  EXPECT_TRUE(Shown("Panel6"));
}

TEST_F(AccountTest, APasswordChangeBeforeAnySignInSendsNothing) {
  OpenPanel(5);
  Type("ChangeCurrentPassword", "pw-ann-1");
  Type("ChangeNewPassword", "pw-new-2");
  Type("ChangeRePassword", "pw-new-2");
  Tap("ChangeAccountPassword");
  Idle();
  EXPECT_EQ(Text("LogText"), "Need login to request a password change.");
  EXPECT_EQ(server.Count(Path("changepassword")), 0u);
}

TEST_F(AccountTest, APasswordChangeAfterSignInSendsTheAccountIdAndKeepsTheCachedPassword) {
  server.Answer(Path("login"), 200, SignInReply());
  server.Answer(Path("changepassword"), 200, "success");
  SignIn("ann", "pw-ann-1");
  OpenPanel(5);
  Type("ChangeCurrentPassword", "pw-ann-1");
  Type("ChangeNewPassword", "pw-new-2");
  Type("ChangeRePassword", "pw-new-2");
  Tap("ChangeAccountPassword");
  Idle();
  const auto sent = server.RequestsTo(Path("changepassword"));
  ASSERT_EQ(sent.size(), 1u);
  // 42 is the ninth field of the sign-in reply, and the hash covers that ID alone.
  EXPECT_EQ(sent[0].body, "id=42&password=pw-ann-1&newpassword=pw-new-2&hash=" + Hash("42"));
  EXPECT_EQ(Text("LogText"), "your password has been changed successfully.");
  EXPECT_TRUE(Shown("Panel3"));
  EXPECT_EQ(store().CacheAccessToken, "pw-ann-1");
  EXPECT_FALSE(Logged("pw-new-2"));
}

}  // namespace
}  // namespace fpsclient::login_testing
