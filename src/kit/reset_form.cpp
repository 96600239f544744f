/*
 * Checks the two steps of a password reset before anything goes out through the login screen. Both
 * steps look the screen up anew and return false when a check fails, with the reason in the
 * message line. The second step depends on the first, because the typed key is compared with what
 * GetKey returns.
 */
#include "fpsclient/kit/reset_form.h"

#include "fpsclient/kit/form_fields.h"
#include "fpsclient/kit/login_screen.h"

namespace fpsclient::kit {

bool ResetForm::SendResetKey() {
  LoginScreen* screen = LoginScreen::Find();
  if (!screen) return false;
  if (TextOf(ResetUserName).empty() || TextOf(ResetEmail).empty()) {
    screen->SetLogText("Please enter your user name and e-mail.");
    return false;
  }
  screen->RequestNewPassword(TextOf(ResetUserName), TextOf(ResetEmail));
  return true;
}

bool ResetForm::SetNewPassword() {
  LoginScreen* screen = LoginScreen::Find();
  if (!screen) return false;
  const std::string key = screen->GetKey();
  // Caught before the comparison, since an empty key field would otherwise equal an empty GetKey
  // and pass.
  if (key.empty()) {
    screen->SetLogText("Please ask for a reset key first.");
    screen->ChangePanel(kRestartPanel);
    return false;
  }
  if (TextOf(ResetKey) != key) {
    screen->SetLogText("The reset key is not correct.");
    return false;
  }
  const std::string password = TextOf(ResetNewPassword);
  if (password.empty()) {
    screen->SetLogText("Please enter a new password.");
    return false;
  }
  if (password != TextOf(ResetRePassword)) {
    screen->SetLogText("The passwords don't match.");
    return false;
  }
  screen->ResetPassword(TextOf(ResetUserName), password);
  return true;
}

}  // namespace fpsclient::kit
