#pragma once
// The kit's change-password form: the current password and the new one twice. The new password
// is sent only when both new ones match and differ from the current one. Main thread only.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class ChangePasswordForm : public engine::Behaviour {
 public:
  engine::Ref<engine::InputField> ChangeCurrentPassword;
  engine::Ref<engine::InputField> ChangeNewPassword;
  engine::Ref<engine::InputField> ChangeRePassword;

  // The form's button: calls ChangePassword; true when it did.
  bool ChangeAccountPassword();
};

}  // namespace fpsclient::kit
