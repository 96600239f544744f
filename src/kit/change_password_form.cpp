/*
 * Checks the three fields in turn; the first failed check puts its message on the login screen and
 * returns before anything is sent.
 */
#include "fpsclient/kit/change_password_form.h"

#include "fpsclient/kit/form_fields.h"
#include "fpsclient/kit/login_screen.h"

namespace fpsclient::kit {

bool ChangePasswordForm::ChangeAccountPassword() {
  LoginScreen* screen = LoginScreen::Find();
  if (!screen) return false;
  const std::string current = TextOf(ChangeCurrentPassword);
  const std::string password = TextOf(ChangeNewPassword);
  // The repeated password needs no check here: left empty, it fails the comparison below.
  if (current.empty() || password.empty()) {
    screen->SetLogText("Please fill in every field.");
    return false;
  }
  if (password != TextOf(ChangeRePassword)) {
    screen->SetLogText("The new passwords don't match.");
    return false;
  }
  if (password == current) {
    screen->SetLogText("The new password must differ from the current one.");
    return false;
  }
  screen->ChangePassword(current, password);
  return true;
}

}  // namespace fpsclient::kit
