/*
 * Fills in the fields of the account forms, submits them and checks what reaches the login screen.
 * The fixture puts a fake screen in the engine before a test makes its form, and no test hands it
 * over: the forms reach it by themselves. The fake writes each call down as one line of text and
 * keeps the last log message, so a test can compare the form's return value, the message shown and
 * the exact calls made. A refused form must leave no submitting call behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fpsclient/kit/change_password_form.h"
#include "fpsclient/kit/login_screen.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/kit/reset_form.h"
#include "fpsclient/kit/sign_in_form.h"
#include "fpsclient/kit/sign_up_form.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/kit_fixture.h"

namespace fpsclient::kit_test {
namespace {

// A login screen that records what the forms call.
class FakeScreen : public engine::Behaviour, public kit::LoginScreen {
 public:
  // Each call becomes the method's name and its arguments, separated by spaces, so one string
  // comparison checks which method was called, with what and in which order.
  void Login(const std::string& n, const std::string& p) override {
    calls.push_back("Login " + n + " " + p);
  }
  void SinUp(const std::string& n, const std::string& k, const std::string& p,
             const std::string& e) override {
    calls.push_back("SinUp " + n + " " + k + " " + p + " " + e);
  }
  void RequestNewPassword(const std::string& n, const std::string& e) override {
    calls.push_back("RequestNewPassword " + n + " " + e);
  }
  void ResetPassword(const std::string& n, const std::string& p) override {
    calls.push_back("ResetPassword " + n + " " + p);
  }
  void ChangePassword(const std::string& c, const std::string& p) override {
    calls.push_back("ChangePassword " + c + " " + p);
  }
  // The tests set key and loading directly to play the screen's state: the key ResetForm compares
  // with the typed one, and whether SignInForm may submit.
  std::string GetKey() const override { return key; }
  void SetLogText(const std::string& text) override { log = text; }
  void ChangePanel(int panel) override { calls.push_back("ChangePanel " + std::to_string(panel)); }
  bool LoadingWindowShowing() const override { return loading; }
  void SetLoadingWindowText(const std::string&) override {}
  void ClientCleared() override {}

  std::vector<std::string> calls;
  std::string key, log;
  bool loading = false;
};

// The field sits on a child object of its own under o. The returned pointer is not owned by the
// caller.
engine::InputField* Field(engine::GameObject* o, const std::string& name) {
  return o->AddChild(name)->AddComponent<engine::InputField>();
}

class FormsTest : public KitTest {
 protected:
  // The base SetUp comes first because the next line already uses engine().
  void SetUp() override {
    KitTest::SetUp();
    screen = engine().CreateObject("screen")->AddComponent<FakeScreen>();
  }
  FakeScreen* screen = nullptr;
};

TEST_F(FormsTest, SignUpChecksWhatWasTypedInOrderBeforeCallingSinUp) {
  auto* form = engine().CreateObject("form")->AddComponent<kit::SignUpForm>();
  engine::GameObject* o = form->gameObject();
  form->SignUpUserName = Field(o, "u");
  form->SignUpNickName = Field(o, "n");
  form->SignUpPassword = Field(o, "p");
  form->SignUpRePassword = Field(o, "r");
  form->SignUpEmail = Field(o, "e");
  struct Case {
    std::string name, nick, password, again, email, message;
  };
  // Each refused row breaks a single rule and is otherwise valid, so the message names the check
  // that stopped it: "pw1" matches its repeat but has 3 characters where 5 are needed. The last
  // row shows that "Ann" differs enough from "ann", so names are compared with case.
  const Case cases[] = {
      {"ann", "Ann", "pw-ann-1", "pw-ann-1", "", "Please fill in every field."},
      {"ann", "", "pw-ann-1", "pw-ann-1", "a@b.c", "Please fill in every field."},
      {"ann", "Ann", "pw1", "pw1", "a@b.c", "The password needs at least 5 characters."},
      {"ann", "Ann", "pw-ann-1", "pw-ann-2", "a@b.c", "The passwords don't match."},
      {"ann smith", "Ann", "pw-ann-1", "pw-ann-1", "a@b.c",
       "Names may hold only letters, digits, '_', '-' and '.'."},
      {"ann", "TheAdmin", "pw-ann-1", "pw-ann-1", "a@b.c", "This nick name is not allowed."},
      {"ann", "ann", "pw-ann-1", "pw-ann-1", "a@b.c",
       "The nick name must differ from the user name."},
      {"ann", "Ann", "pw-ann-1", "pw-ann-1", "a@b.c", ""},
  };
  for (const Case& c : cases) {
    // Form and screen are shared by all rows, so what the row before left must go first.
    screen->calls.clear();
    screen->log.clear();
    form->SignUpUserName->text = c.name;
    form->SignUpNickName->text = c.nick;
    form->SignUpPassword->text = c.password;
    form->SignUpRePassword->text = c.again;
    form->SignUpEmail->text = c.email;
    // An empty message marks the row that must succeed: true is returned, nothing is logged and
    // exactly one call is made.
    EXPECT_EQ(form->SignUpAccount(), c.message.empty()) << c.message;
    EXPECT_EQ(screen->log, c.message);
    EXPECT_EQ(screen->calls.size(), c.message.empty() ? 1u : 0u) << c.message;
  }
  // The valid row is last, so its call is still there. The repeated password is not passed on.
  EXPECT_EQ(screen->calls.back(), "SinUp ann Ann pw-ann-1 a@b.c");
}

TEST_F(FormsTest, SignInRefusesEmptyFieldsAndDoesNotSubmitWhileTheLoadingWindowShows) {
  auto* form = engine().CreateObject("form")->AddComponent<kit::SignInForm>();
  form->SignInUserName = Field(form->gameObject(), "u");
  form->SignInPassword = Field(form->gameObject(), "p");
  form->SetFields("ann", "");
  EXPECT_FALSE(form->SignInAccount());
  EXPECT_EQ(screen->log, "Please enter your password.");
  form->SetFields("ann", "pw:1");
  screen->loading = true;
  EXPECT_FALSE(form->SignInAccount());
  // Covers both refusals above, the empty password and the loading window: neither reached Login.
  EXPECT_TRUE(screen->calls.empty());
  screen->loading = false;
  EXPECT_TRUE(form->SignInAccount());
  EXPECT_EQ(screen->calls, std::vector<std::string>{"Login ann pw:1"});
  form->ClearFields();
  EXPECT_EQ(form->SignInUserName->text, "");
  EXPECT_EQ(form->SignInPassword->text, "");
}

TEST_F(FormsTest, UnderRememberUserNameTheFormKeepsTheNameAloneAndTypesItAgain) {
  engine::DeploymentSettings d = Deployment();
  d.loginSettings = {{"rememberMe", "RememberUserName"}};
  UseDeployment(d);
  // The frame runs only after the fields and the toggle are wired, so the form finds them when it
  // starts. On the second build this is when the saved name is typed in.
  auto build = [&] {
    auto* form = engine().CreateObject("form")->AddComponent<kit::SignInForm>();
    form->SignInUserName = Field(form->gameObject(), "u");
    form->SignInPassword = Field(form->gameObject(), "p");
    form->RememberMe = form->gameObject()->AddChild("r")->AddComponent<engine::Toggle>();
    engine::RunFrames(engine(), 1);
    return form;
  };
  kit::SignInForm* form = build();
  form->SetFields("ann", "pw-ann-1");
  form->RememberMe->isOn = true;
  ASSERT_TRUE(form->Submit());
  // The name is kept under its own settings key, while the remembered credentials stay empty, so
  // the password is stored in neither place checked here.
  EXPECT_EQ(engine().settings().GetString(kit::SignInForm::UserNameKey()), "ann");
  EXPECT_EQ(kit::LoginSettings::Instance()->RememberedCredentials(), "");

  // The deployment is applied again and the screen and form are made anew; the old pointers are
  // not used after this. The name can therefore only come from what was saved.
  Restart();
  UseDeployment(d);
  screen = engine().CreateObject("screen")->AddComponent<FakeScreen>();
  form = build();
  EXPECT_EQ(form->SignInUserName->text, "ann");
  EXPECT_EQ(form->SignInPassword->text, "");
  EXPECT_TRUE(form->IsRememberTicked());
}

TEST_F(FormsTest, TheResetFormComparesTheKeyAndThePasswords) {
  auto* form = engine().CreateObject("form")->AddComponent<kit::ResetForm>();
  engine::GameObject* o = form->gameObject();
  form->ResetUserName = Field(o, "u");
  form->ResetEmail = Field(o, "e");
  form->ResetKey = Field(o, "k");
  form->ResetNewPassword = Field(o, "p");
  form->ResetRePassword = Field(o, "r");
  form->ResetUserName->text = "ann";
  form->ResetKey->text = "LS-abcdefgh";
  form->ResetNewPassword->text = "pw-new-2";
  form->ResetRePassword->text = "pw-new-2";
  // The screen has not been given a key yet, so the form changes to panel 6 instead of setting a
  // password.
  EXPECT_FALSE(form->SetNewPassword());
  EXPECT_EQ(screen->calls, std::vector<std::string>{"ChangePanel 6"});

  screen->calls.clear();
  screen->key = "LS-zzzzzzzz";
  // The typed key is "LS-abcdefgh", so this one does not match and the attempt is refused. Next
  // the key is right but the passwords differ.
  EXPECT_FALSE(form->SetNewPassword());
  screen->key = "LS-abcdefgh";
  form->ResetRePassword->text = "pw-new-3";
  EXPECT_FALSE(form->SetNewPassword());
  EXPECT_EQ(screen->log, "The passwords don't match.");
  form->ResetRePassword->text = "pw-new-2";
  EXPECT_TRUE(form->SetNewPassword());
  // The calls were cleared before the wrong key was tried, so this also shows that neither refused
  // attempt reached the screen.
  EXPECT_EQ(screen->calls, std::vector<std::string>{"ResetPassword ann pw-new-2"});
}

TEST_F(FormsTest, TheChangePasswordFormWantsMatchingNewPasswordsThatDifferFromTheCurrentOne) {
  auto* form = engine().CreateObject("form")->AddComponent<kit::ChangePasswordForm>();
  engine::GameObject* o = form->gameObject();
  form->ChangeCurrentPassword = Field(o, "c");
  form->ChangeNewPassword = Field(o, "n");
  form->ChangeRePassword = Field(o, "r");
  // In order: the repeat differs, the new password equals the current one, the current one is
  // empty, and all is well.
  const std::tuple<std::string, std::string, std::string, bool> cases[] = {
      {"pw-1", "pw-2", "pw-3", false},
      {"pw-1", "pw-1", "pw-1", false},
      {"", "pw-2", "pw-2", false},
      {"pw-1", "pw-2", "pw-2", true},
  };
  for (const auto& [current, next, again, sent] : cases) {
    form->ChangeCurrentPassword->text = current;
    form->ChangeNewPassword->text = next;
    form->ChangeRePassword->text = again;
    EXPECT_EQ(form->ChangeAccountPassword(), sent) << current << " " << next << " " << again;
  }
  // The calls are not cleared between rows, so a single entry proves that the three refused rows
  // sent nothing.
  EXPECT_EQ(screen->calls, std::vector<std::string>{"ChangePassword pw-1 pw-2"});
}

}  // namespace
}  // namespace fpsclient::kit_test
