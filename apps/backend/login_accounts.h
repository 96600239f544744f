#pragma once
// Login-server scripts of the account: the start-up call, sign-in, registration with its e-mail
// verification link, the two-step password reset and the password change.

#include <string>

#include "backend/context.h"
#include "backend/login_common.h"

namespace fpsclient::backend {

class LoginAccounts {
 public:
  explicit LoginAccounts(Context& context) : context_(context) {}
  // Route handlers, bound to their routes in login_server.cpp.
  TextReply Init(const FormRequest& request);
  TextReply Login(const FormRequest& request);
  TextReply SignUp(const FormRequest& request);
  TextReply VerifyEmail(const FormRequest& request);
  TextReply ResetPassword(const FormRequest& request);
  TextReply ChangePassword(const FormRequest& request);

 private:
  // The 16-field sign-in reply; caller holds the lock.
  std::string SignInReply(std::int64_t id);

  Context& context_;
};

}  // namespace fpsclient::backend
