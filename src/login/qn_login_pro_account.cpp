// The login controller's registration, password recovery and password change. Each post changes
// the account, so none is sent twice (AtMostOnce): sent again after a kept-alive connection died
// under it, a registration that went through would come back as "already exist".

#include <utility>

#include "fpsclient/account/login_reply.h"
#include "fpsclient/datastore/qn_data_base_utils.h"
#include "fpsclient/kit/game_data.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient {

namespace {

// The panel numbers below go to ChangePanel once a post has succeeded; a refused or failed post
// leaves the player on the panel they were on.
constexpr int kSignInPanel = 0;
constexpr int kSignedInPanel = 3;
constexpr int kRegisteredPanel = 4;
constexpr int kResetKeyPanel = 7;

// A refusal is an error code for the message line, so it is not logged.
constexpr ReplyRule kAccountReply{
    .marker = "success", .errorPrefix = "Error: ", .logUnmarked = false};

// Gives an empty address when the settings are gone. The lookup is made at each call, so no
// settings pointer is kept between requests.
std::string URL(URLType type) {
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  return settings ? settings->URL(type) : std::string();
}

}  // namespace

void qn_LoginPro::SinUp(const std::string& loginName, const std::string& nickName,
                        const std::string& password, const std::string& email) {
  // Refuses to start while another request runs, or without settings: RegisterProcess dereferences
  // the settings without a check of its own.
  if (isRequesting || !kit::LoginSettings::Instance()) return;
  StartCoroutine(RegisterProcess(loginName, nickName, password, email));
}

void qn_LoginPro::RequestNewPassword(const std::string& loginName, const std::string& email) {
  if (isRequesting || !kit::LoginSettings::Instance()) return;
  StartCoroutine(PasswordRequest(loginName, email));
}

void qn_LoginPro::ResetPassword(const std::string& loginName, const std::string& newPassword) {
  if (isRequesting || !kit::LoginSettings::Instance()) return;
  StartCoroutine(ResetPasswordCall(loginName, newPassword));
}

void qn_LoginPro::ChangePassword(const std::string& currentPassword,
                                 const std::string& newPassword) {
  if (isRequesting || !kit::LoginSettings::Instance()) return;
  // The request identifies the account by LocalUserInfo.ID, so it needs a signed-in player.
  // Registration and password recovery have no such test because they serve players who are not
  // signed in.
  if (!isLogin) {
    SetLogText("Need login to request a password change.");
    return;
  }
  StartCoroutine(ChangePasswordRequest(currentPassword, newPassword));
}

// The texts are taken by value so that the coroutine owns them: it outlives the call in SinUp,
// whose arguments are only references and may be gone by the time the task resumes.
engine::Task qn_LoginPro::RegisterProcess(std::string loginName, std::string nickName,
                                          std::string password, std::string email) {
  BeginRequest();
  // This reference is used only before the co_await. The settings could change or go away during
  // the wait, so they are looked up again, and tested for null, once the reply is in.
  const kit::LoginSettings& settings = *kit::LoginSettings::Instance();
  const kit::GameData* game = kit::GameData::Instance();
  const bool verify = settings.requireEmailVerification;
  engine::WebForm form;
  form.AddField("name", loginName);
  form.AddField("nick", nickName);
  form.AddField("password", password);
  form.AddField("kills", "0");
  form.AddField("deaths", "0");
  form.AddField("score", "0");
  form.AddField("coins", game ? game->startingCoins : 0);
  // The field is always sent: "none" stands in when verification is off, even if an address was
  // typed, or when the address is empty.
  form.AddField("email", verify && !email.empty() ? email : "none");
  form.AddField("multiemail", settings.oneEmailManyAccounts ? "1" : "0");
  // The flag is inverted: "0" means the address still has to be verified, "1" that no verification
  // is required.
  form.AddField("emailVerification", verify ? "0" : "1");
  form.AddField("uIP", currentIP);
  // The name comes first, with nothing between the two: "ann" and "pw1" are passed to RequestHash
  // as "annpw1".
  form.AddField("hash", RequestHash(loginName + password));
  auto www = co_await kit::LoginPost(URL(URLType::Register), form, engine::Delivery::AtMostOnce);

  const engine::Result<LoginReply> reply = LoginReply::Of(*www);
  www.reset();
  // A post that brought no usable reply is only logged; a reply that came but lacks "success" goes
  // to ErrorType below.
  if (!reply) {
    engine::Debug::Log("Error:" + reply.error().message);
  } else {
    const kit::LoginSettings* now = kit::LoginSettings::Instance();
    if (now && now->fullLogs) engine::Debug::Log("Register Result: " + reply->text());
    if (reply->Holds("success")) {
      ChangePanel(kRegisteredPanel);
      SetLogText("Register success!");
    } else {
      ErrorType(reply->text());
    }
  }
  EndRequest();
}

// The shared second half of the recovery and password change tasks. The caller has already called
// BeginRequest, and EndRequest is called here on success and failure alike, so a caller must not
// call it again. The form is passed by value and lives in this task's frame until the post is
// done.
engine::Task qn_LoginPro::PostAccountForm(URLType type, engine::WebForm form, std::string doneText,
                                          int donePanel) {
  // The response is a temporary that lasts until the end of this statement, so ReadReply must
  // finish with it here; only the parsed result is kept.
  const engine::Result<LoginReply> reply = ReadReply(
      *co_await kit::LoginPost(URL(type), form, engine::Delivery::AtMostOnce), kAccountReply);
  if (reply) {
    SetLogText(doneText);
    ChangePanel(donePanel);
  } else if (reply.error().code == LoginReply::kUnmarked) {
    ErrorType(reply.error().message);
  }
  EndRequest();
}

engine::Task qn_LoginPro::PasswordRequest(std::string loginName, std::string email) {
  BeginRequest();
  // The key is kept in the object, not in this task, because ResetPasswordCall has to send the
  // same value in step 2. Each new request replaces it.
  lastKey = "LS-" + qn_DataBaseUtils::GenerateKey(8);
  engine::WebForm form;
  form.AddField("name", loginName);
  form.AddField("email", email);
  form.AddField("key", lastKey);
  form.AddField("step", "1");
  // Both recovery steps post to the same URL and are told apart by "step". They also hash
  // different fields: the email here, the login name in step 2.
  form.AddField("hash", RequestHash(email));
  co_await PostAccountForm(URLType::ResetPassword, std::move(form),
                           "An email with your reset key has ben send to your email-address",
                           kResetKeyPanel);
}

engine::Task qn_LoginPro::ResetPasswordCall(std::string loginName, std::string newPassword) {
  BeginRequest();
  engine::WebForm form;
  form.AddField("name", loginName);
  form.AddField("password", newPassword);
  // The key made by the latest PasswordRequest, which therefore has to run before this step.
  form.AddField("key", lastKey);
  form.AddField("step", "2");
  form.AddField("hash", RequestHash(loginName));
  co_await PostAccountForm(URLType::ResetPassword, std::move(form),
                           "your password has been reset successfully,you can sign in now.",
                           kSignInPanel);
}

engine::Task qn_LoginPro::ChangePasswordRequest(std::string currentPassword,
                                                std::string newPassword) {
  BeginRequest();
  // Converted once so that the "id" field and the hash are built from the same text, for example
  // "42" for ID 42.
  const std::string id = std::to_string(LocalUserInfo.ID);
  engine::WebForm form;
  form.AddField("id", id);
  form.AddField("password", currentPassword);
  form.AddField("newpassword", newPassword);
  form.AddField("hash", RequestHash(id));
  co_await PostAccountForm(URLType::ChangePassword, std::move(form),
                           "your password has been changed successfully.", kSignedInPanel);
}

}  // namespace fpsclient
