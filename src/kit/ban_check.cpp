/*
 * Asks the ban-list script about one value at a time, an address or an account name, and looks for
 * "yes" in the reply. CheckClient runs as a coroutine of this object and ends in either the ban
 * screen or LoginScreen::ClientCleared. IsAccountBanned is a task that gives its answer through a
 * pointer.
 */
#include "fpsclient/kit/ban_check.h"

#include "fpsclient/account/login_reply.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/kit/login_screen.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient::kit {
namespace {

// The ban list answers "yes" for a banned name or address.
LoginPost BanListRequest(const std::string& field, const std::string& value) {
  const LoginSettings* settings = LoginSettings::Instance();
  engine::WebForm form;
  form.AddField("typ", "1");
  form.AddField(field, value);
  return LoginPost(settings ? settings->URL(URLType::BanList) : "", form);
}

}  // namespace

void BanCheck::CheckClient(std::string clientIP) {
  StartCoroutine(CheckClientTask(std::move(clientIP)));
}

engine::Task BanCheck::CheckClientTask(std::string clientIP) {
  if (LoginScreen* screen = LoginScreen::Find()) {
    screen->SetLoadingWindowText("Checking client status with server...");
  }
  const engine::Result<LoginReply> reply = LoginReply::Of(*co_await BanListRequest("ip", clientIP));
  if (!reply) engine::Debug::LogWarning("Ban check failed: " + reply.error().message);
  if (reply && reply->Holds("yes")) {
    ShowBanScreen();
    co_return;
  }
  // Looked up again, not kept from before the co_await: the screen may have gone while the request
  // ran.
  if (LoginScreen* screen = LoginScreen::Find()) screen->ClientCleared();
}

// *banned is written only after the reply, so it must outlive the task; loginName is taken by
// value for the same reason.
engine::Task BanCheck::IsAccountBanned(std::string loginName, bool* banned) {
  const engine::Result<LoginReply> reply =
      LoginReply::Of(*co_await BanListRequest("name", loginName));
  if (!reply) {
    engine::Debug::LogWarning("Ban check failed: " + reply.error().message);
    *banned = false;
    co_return;
  }
  *banned = reply->Holds("yes");
  if (*banned) ShowBanScreen();
}

void BanCheck::ShowBanScreen() {
  engine::Debug::LogWarning("This client is banned.");
  if (BanScreen) BanScreen->SetActive(true);
}

}  // namespace fpsclient::kit
