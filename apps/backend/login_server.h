#pragma once
// The login-server side: /game/<script>.php, one script per URL type (names from the options).
// Init and the e-mail verification link are GET requests; everything else is a form POST.

#include <map>
#include <string>

#include "backend/context.h"
#include "backend/login_accounts.h"
#include "backend/login_common.h"
#include "backend/login_data.h"
#include "backend/login_support.h"
#include "backend/result.h"

namespace fpsclient::backend {

class LoginServer {
 public:
  // The URL types of the game with their default script names.
  static const std::map<std::string, std::string>& DefaultScripts();
  // Completes options.scripts with the defaults; Invalid for an unknown type, an empty name or a
  // name given to two types.
  static Result<void> CompleteScripts(std::map<std::string, std::string>& scripts);

  explicit LoginServer(Context& context);
  // A script the backend does not serve answers 404.
  TextReply Handle(bool post, const std::string& script, const FormRequest& request);

 private:
  LoginAccounts accounts_;
  LoginData data_;
  LoginSupport support_;
  std::map<std::string, std::string> typeOfScript_;
  Scripts posts_;
  Scripts gets_;
};

}  // namespace fpsclient::backend
