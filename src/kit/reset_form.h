#pragma once
// The kit's password-reset form, over two panels of the login screen: the login name and e-mail
// that ask for a reset key (panel 6), then the key from the mail and the new password twice
// (panel 7). The new password is sent only when the typed key equals the login screen's GetKey
// and the two passwords match; with no key made yet it restarts the recovery at panel 6. Main
// thread only.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class ResetForm : public engine::Behaviour {
 public:
  static constexpr int kRestartPanel = 6;

  engine::Ref<engine::InputField> ResetUserName;
  engine::Ref<engine::InputField> ResetEmail;
  engine::Ref<engine::InputField> ResetKey;
  engine::Ref<engine::InputField> ResetNewPassword;
  engine::Ref<engine::InputField> ResetRePassword;

  // Step 1 button: calls RequestNewPassword; true when it did.
  bool SendResetKey();
  // Step 2 button: calls ResetPassword; true when it did.
  bool SetNewPassword();
};

}  // namespace fpsclient::kit
