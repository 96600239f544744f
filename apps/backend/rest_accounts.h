#pragma once
// REST endpoints of the account: login, logout, registration with a one-time code, the password
// reset by mail (and the small page its link opens), and the version check.

#include <string>

#include "backend/common.h"
#include "backend/context.h"
#include "backend/rest_common.h"

namespace fpsclient::backend {

class RestAccounts {
 public:
  explicit RestAccounts(Context& context) : context_(context) {}
  // The page behind the mailed link, and its form's post.
  TextReply ResetPasswordPage(const std::string& user, const std::string& token);
  TextReply ResetPassword(const std::string& user, const std::string& token,
                          const std::string& password);
  // Route handlers, bound to their routes in rest_api.cpp.
  OrderedJson Login(const Json& body);
  OrderedJson Logout(const Json& body);
  OrderedJson RequestOTP(const Json& body);
  OrderedJson VerifyOTP(const Json& body);
  OrderedJson ForgotPassword(const Json& body);
  OrderedJson VersionCheck(const Json& body);

 private:
  // The account as the login answer's data; caller holds the lock.
  OrderedJson AccountData(std::int64_t userId);

  Context& context_;
};

}  // namespace fpsclient::backend
