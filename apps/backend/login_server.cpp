/*
 * Routes a login-server request in two steps: from script name to URL type, then from URL type to
 * the handler for POST or GET. CompleteScripts has to run on the options before a LoginServer is
 * built, because the constructor reverses that map and relies on each script name belonging to one
 * type. After construction the tables are only read.
 */
#include "backend/login_server.h"

namespace fpsclient::backend {

const std::map<std::string, std::string>& LoginServer::DefaultScripts() {
  // The game's default script per URL type, written out here rather than taken from the client,
  // so that a wrong name on the client's side fails against this server instead of being mirrored.
  static const std::map<std::string, std::string> scripts = {
      {"Login", "login"},
      {"Register", "register"},
      {"DataBase", "database"},
      {"Ranking", "ranking"},
      {"Init", "init"},
      {"BanList", "banlist"},
      {"Ban", "ban"},
      {"ResetPassword", "resetpassword"},
      {"ChangePassword", "changepassword"},
      {"RequestUser", "requestuser"},
      {"Support", "support"},
      {"Creator", "creator"},
      {"Clans", "clans"},
      {"Shop", "shop"},
  };
  return scripts;
}

Result<void> LoginServer::CompleteScripts(std::map<std::string, std::string>& scripts) {
  std::map<std::string, std::string> types;
  for (const auto& [type, script] : scripts) {
    if (!DefaultScripts().contains(type)) {
      return Error{ErrorKind::Invalid, "unknown URL type '" + type + "' in the script names"};
    }
  }
  // try_emplace keeps the configured names and fills the gaps. The clash test must follow it:
  // naming Login "shop" collides only with the default of Shop. On an error the map may already
  // hold the added defaults.
  for (const auto& [type, script] : DefaultScripts())
    scripts.try_emplace(type, script);
  for (const auto& [type, script] : scripts) {
    // The name is a single segment of the URL path, so it may not contain a slash.
    if (script.empty() || script.find('/') != std::string::npos) {
      return Error{ErrorKind::Invalid, "bad script name '" + script + "' for " + type};
    }
    if (!types.emplace(script, type).second) {
      return Error{ErrorKind::Invalid, "script '" + script + "' is named for two URL types"};
    }
  }
  return {};
}

LoginServer::LoginServer(Context& context) : accounts_(context), data_(context), support_(context) {
  for (const auto& [type, script] : context.options.scripts)
    typeOfScript_[script] = type;
  // The bound handlers point at the member objects, so this server must stay in place for as long
  // as they are called.
  AddScripts(posts_, accounts_,
             {{"Login", &LoginAccounts::Login},
              {"Register", &LoginAccounts::SignUp},
              {"ResetPassword", &LoginAccounts::ResetPassword},
              {"ChangePassword", &LoginAccounts::ChangePassword}});
  // Init, and the e-mail verification link on the Register script.
  AddScripts(gets_, accounts_,
             {{"Init", &LoginAccounts::Init}, {"Register", &LoginAccounts::VerifyEmail}});
  // BanList and RequestUser share one handler, which chooses its lookup by the fields sent.
  AddScripts(posts_, data_,
             {{"DataBase", &LoginData::DataBase},
              {"Ban", &LoginData::Ban},
              {"BanList", &LoginData::IsBanned},
              {"RequestUser", &LoginData::IsBanned}});
  AddScripts(posts_, support_, {{"Support", &LoginSupport::Support}});
}

TextReply LoginServer::Handle(bool post, const std::string& script, const FormRequest& request) {
  auto type = typeOfScript_.find(script);
  if (type == typeOfScript_.end()) return {404, "Unknown script"};
  const Scripts& scripts = post ? posts_ : gets_;
  auto handler = scripts.find(type->second);
  // A known type can lack a handler for the method: Init by POST, or Shop by either method,
  // answers 404.
  if (handler == scripts.end()) return {404, "Unknown script"};
  return handler->second(request);
}

}  // namespace fpsclient::backend
