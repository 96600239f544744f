#pragma once
// The kit's sign-up form. Its sign-up checks, in this order, that the fields are filled (the
// e-mail only when the login settings require e-mail verification), the password's length against
// the login settings' minimum (UTF-16 code units), that the two passwords match, the names'
// characters, that the nick name is not filtered and differs from the login name; the first
// failure is shown in the login screen's message line. Then it calls SinUp. Main thread only.

#include <string>
#include <vector>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class SignUpForm : public engine::Behaviour {
 public:
  engine::Ref<engine::InputField> SignUpUserName;
  engine::Ref<engine::InputField> SignUpNickName;
  engine::Ref<engine::InputField> SignUpPassword;
  engine::Ref<engine::InputField> SignUpRePassword;
  engine::Ref<engine::InputField> SignUpEmail;
  // Words a nick name may not contain, compared without regard to ASCII case.
  std::vector<std::string> FilteredWords{"admin", "moderator"};

  // The sign-up button; true when SinUp was called.
  bool SignUpAccount();
};

}  // namespace fpsclient::kit
