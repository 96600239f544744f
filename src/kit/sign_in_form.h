#pragma once
// The kit's sign-in form: login name and password fields, the remember-me box and the signed-in
// view. Its sign-in checks the fields and calls the login screen controller's Login. Under the
// remember-me behaviour RememberUserName it keeps the login name alone (not a secret) in the
// stored settings and types it in again when the form starts. Main thread only.

#include <string>

#include "fpsclient/account/login_user_info.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class SignInForm : public engine::Behaviour {
 public:
  engine::Ref<engine::InputField> SignInUserName;
  engine::Ref<engine::InputField> SignInPassword;
  engine::Ref<engine::Toggle> RememberMe;
  engine::Ref<engine::Text> SignedInName;   // signed-in view: the nick name
  engine::Ref<engine::Text> SignedInStats;  // signed-in view: score, kills, deaths, coins

  // Puts a login name and password into the fields.
  void SetFields(const std::string& loginName, const std::string& password);
  // Calls Login with the fields' texts; false (with a message) when a field is empty or there is
  // no login screen.
  bool Submit();
  // The sign-in button: as Submit, but not while the loading window shows.
  bool SignInAccount();
  void FillSignedIn(const LoginUserInfo& user);
  void ClearFields();
  bool IsRememberTicked() const { return RememberMe && RememberMe->isOn; }

  // The stored-settings key of the login name kept under RememberUserName.
  static std::string UserNameKey();

 protected:
  void Start() override;
};

}  // namespace fpsclient::kit
