/*
 * Moves the sign-in texts between the form's fields, the stored settings and the login screen.
 * Start types a kept name in, and Submit checks both fields, updates the kept name and then hands
 * over to Login. The login screen takes the same path for a remembered session, calling SetFields
 * and then Submit.
 */
#include "fpsclient/kit/sign_in_form.h"

#include "fpsclient/kit/form_fields.h"
#include "fpsclient/kit/login_screen.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/text_cut.h"

namespace fpsclient::kit {

std::string SignInForm::UserNameKey() {
  const LoginSettings* settings = LoginSettings::Instance();
  // A product name of "Demo" gives "Demo.login.username".
  return (settings ? settings->productName : std::string("fpsclient")) + ".login.username";
}

void SignInForm::Start() {
  const LoginSettings* settings = LoginSettings::Instance();
  engine::Engine* e = engine::Engine::Current();
  // The kit:: prefix is needed because the RememberMe field hides the enumeration of the same name
  // inside this class.
  if (!settings || !e || settings->rememberMe != kit::RememberMe::RememberUserName) return;
  std::string name = e->settings().GetString(UserNameKey());
  if (name.empty()) return;
  if (SignInUserName) SignInUserName->text = name;
  // The tick comes back with the name, because a submit with the box clear deletes the stored key.
  if (RememberMe) RememberMe->isOn = true;
}

void SignInForm::SetFields(const std::string& loginName, const std::string& password) {
  if (SignInUserName) SignInUserName->text = loginName;
  if (SignInPassword) SignInPassword->text = password;
}

bool SignInForm::Submit() {
  LoginScreen* screen = LoginScreen::Find();
  if (!screen) return false;
  const std::string name = TextOf(SignInUserName);
  const std::string password = TextOf(SignInPassword);
  if (name.empty()) {
    screen->SetLogText("Please enter your user name.");
    return false;
  }
  if (password.empty()) {
    screen->SetLogText("Please enter your password.");
    return false;
  }
  const LoginSettings* settings = LoginSettings::Instance();
  engine::Engine* e = engine::Engine::Current();
  if (settings && e && settings->rememberMe == kit::RememberMe::RememberUserName) {
    // A clear box removes a name kept earlier. A failed write or delete is logged and the sign-in
    // still goes on.
    engine::Result<void> stored = IsRememberTicked() ? e->settings().SetString(UserNameKey(), name)
                                                     : e->settings().DeleteKey(UserNameKey());
    if (!stored) engine::Debug::LogError(stored.error().message);
  }
  screen->Login(name, password);
  return true;
}

// The loading window is tested here and not in Submit, because the remembered sign-in calls Submit
// while that window may still be up.
bool SignInForm::SignInAccount() {
  LoginScreen* screen = LoginScreen::Find();
  if (!screen || screen->LoadingWindowShowing()) return false;
  return Submit();
}

void SignInForm::FillSignedIn(const LoginUserInfo& user) {
  if (SignedInName) SignedInName->text = engine::ForScreen(user.NickName);
  if (SignedInStats) {
    SignedInStats->text = "Score " + std::to_string(user.Score) + "  Kills " +
                          std::to_string(user.Kills) + "  Deaths " + std::to_string(user.Deaths) +
                          "  Coins " + std::to_string(user.Coins);
  }
}

void SignInForm::ClearFields() {
  if (SignInUserName) SignInUserName->text.clear();
  if (SignInPassword) SignInPassword->text.clear();
}

}  // namespace fpsclient::kit
