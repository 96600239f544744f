/*
 * Fills the profile window from the data store's account record and sends the player's nick-name
 * and password changes to the login server. OnLogin is the one place that copies the record into
 * the widgets; start-up, update events and opening the window all lead to it. A change is first
 * checked locally against the password cached in the data store, then posted by a coroutine, and
 * the local copies follow only after the server's reply carries the expected marker. The data
 * store is fetched anew in each method and again after each wait, so it may come and go while the
 * window lives.
 */
#include "fpsclient/datastore/qn_user_profile.h"

#include "fpsclient/account/login_reply.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/datastore/qn_data_base_utils.h"
#include "fpsclient/kit/lobby.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/kit/ranking_window.h"
#include "fpsclient/platform/crypto/utf16.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/text_cut.h"
#include "fpsclient/platform/net/network_service.h"

namespace fpsclient {

namespace {

// Gives the empty text when there are no login settings.
std::string URL(URLType type) {
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  return settings ? settings->URL(type) : std::string();
}

}  // namespace

qn_UserProfile* qn_UserProfile::Instance() {
  engine::Ref<qn_UserProfile>& cached = *instance_;
  // The scenes are searched only when the cached reference no longer yields an object; a search
  // that finds nothing is repeated at the next call.
  if (qn_UserProfile* live = cached.get()) return live;
  engine::Engine* e = engine::Engine::Current();
  cached = e ? e->FindObjectOfType<qn_UserProfile>() : nullptr;
  return cached.get();
}

void qn_UserProfile::Start() {
  const qn_DataBase* store = qn_DataBase::Instance();
  // An update event fired before this window subscribed would not reach it, so a player who is
  // already signed in is shown from here.
  if (store && store->isLogged) OnLogin();
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  SetActive(ChangeNameButton, settings && settings->allowNickNameChange);
}

void qn_UserProfile::OnEnable() {
  // The listener captures this object, so the subscription must not outlast it; OnDisable drops
  // it, and enabling the window again makes a new one.
  subscription_ =
      qn_DataBase::OnUpdateData->AddListener([this](const LoginUserInfo& u) { OnUpdateData(u); });
}

void qn_UserProfile::OnDisable() {
  subscription_.Reset();
}

// The event's record is ignored: OnLogin reads the data store's own, so every path shows the same
// source.
void qn_UserProfile::OnUpdateData(const LoginUserInfo& /*user*/) {
  OnLogin();
}

void qn_UserProfile::OnLogin() {
  const qn_DataBase* store = qn_DataBase::Instance();
  if (!store) return;
  // A signed-out store holds an empty record: the window then shows nobody's data.
  const LoginUserInfo user = store->LocalUser.value_or(LoginUserInfo{});
  // The nick name is the server's text, of any length.
  const std::string nick = engine::ForScreen(user.NickName);
  SetText(ProfileNameText, nick);
  SetText(NameText, nick);
  SetText(ScoreText, std::to_string(user.Score));
  SetText(KillsText, std::to_string(user.Kills));
  SetText(DeathsText, std::to_string(user.Deaths));
  SetText(CoinsText, std::to_string(user.Coins));
  SetText(BarCoinsText, std::to_string(user.Coins));
  // The panel to hide is the label's parent object, which may not exist.
  if (ClanText && ClanText->gameObject()->parent())
    ClanText->gameObject()->parent()->SetActive(false);
  SetText(PlayTimeText, qn_DataBaseUtils::TimeFormat(static_cast<float>(user.PlayTime)));
  gameObject()->SetActive(true);
}

void qn_UserProfile::OnProfile() {
  isOpen = !isOpen;
  SetActive(ProfileWindow, isOpen);
  if (isOpen) {
    // Refilled on opening, so the numbers are current even if no update event came.
    OnLogin();
  } else {
    SetActive(SettingsWindow, false);
    SetActive(ChangeNameWindow, false);
  }
}

void qn_UserProfile::OnSettings() {
  isSettingOpen = !isSettingOpen;
  SetActive(SettingsWindow, isSettingOpen);
}

// The checks run in order and the first failure is the one shown: wrong password, empty name, then
// short name. Nothing is sent until all pass.
void qn_UserProfile::ChangeName() {
  qn_DataBase* store = qn_DataBase::Instance();
  if (!store) return;
  const std::string password = TextOf(CurrentPassNick);
  const std::string nick = TextOf(NewNickInput);
  if (password != store->CacheAccessToken) {
    engine::Debug::Log("Password doesn't match!");
    SetLog("Password doesn't match!");
  } else if (nick.empty()) {
    SetLog("Empty nick name");
  } else if (crypto::Utf16Length(nick) < kMinNickLength) {
    SetLog("Nick name should have 3 or more characters");
  } else {
    StartCoroutine(ChangeNameRequest(nick));
  }
}

// The name is taken by value because the coroutine still needs it after the caller's string is
// gone.
engine::Task qn_UserProfile::ChangeNameRequest(std::string newNick) {
  const qn_DataBase* store = qn_DataBase::Instance();
  const std::string loginName = store && store->LocalUser ? store->LocalUser->LoginName : "";
  engine::WebForm form;
  form.AddField("name", loginName);
  form.AddField("nick", newNick);
  form.AddField("typ", "4");
  form.AddField("hash", RequestHash(loginName));
  // Sent again after a kept-alive connection died, a change that went through could be refused.
  auto www = co_await kit::LoginPost(URL(URLType::DataBase), form, engine::Delivery::AtMostOnce);
  if (!ReadReply(*www, {.marker = "successcn"})) co_return;
  // Looked up again instead of reusing the pointer from before the wait, as the store may have
  // been replaced or removed meanwhile. The record and the network service get the name as typed;
  // only the labels get the form prepared for the screen.
  qn_DataBase* now = qn_DataBase::Instance();
  if (now && now->LocalUser) now->LocalUser->NickName = newNick;
  net::NetworkService::SetLocalNickName(newNick);
  SetText(ProfileNameText, engine::ForScreen(newNick));
  SetText(NameText, engine::ForScreen(newNick));
  engine::Debug::Log("Change nick name!");
  SetActive(SuccessWindow, true);
}

// Collects at most one refusal, so the first failed check decides the message, and starts the
// request only when there is none. The refusal texts never contain what was typed.
void qn_UserProfile::ChangePass() {
  const qn_DataBase* store = qn_DataBase::Instance();
  if (!store) return;
  const std::string current = TextOf(CurrentPassInput);
  const std::string password = TextOf(NewPassInput);
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  // Without settings the minimum is 0, so the length check below lets any password through.
  const int minimum = settings ? settings->minPasswordLength : 0;
  std::string refusal;
  if (current != store->CacheAccessToken) {
    refusal = "Password doesn't match!";
  } else if (password != TextOf(RePassInput)) {
    refusal = "New password doesn't match!";
  } else if (static_cast<long>(crypto::Utf16Length(password)) < minimum) {
    refusal = "Password should have " + std::to_string(minimum) + " or more character";
  }
  if (!refusal.empty()) {
    engine::Debug::Log(refusal);
    SetLog(refusal);
    return;
  }
  StartCoroutine(ChangePassRequest(current, password));
}

engine::Task qn_UserProfile::ChangePassRequest(std::string currentPassword,
                                               std::string newPassword) {
  const qn_DataBase* store = qn_DataBase::Instance();
  // With no record the ID sent and hashed is 0. The same text must go into both fields, as the
  // hash is made from it.
  const std::string id = std::to_string(store && store->LocalUser ? store->LocalUser->ID : 0);
  engine::WebForm form;
  form.AddField("id", id);
  form.AddField("password", currentPassword);
  form.AddField("newpassword", newPassword);
  form.AddField("hash", RequestHash(id));
  auto www =
      co_await kit::LoginPost(URL(URLType::ChangePassword), form, engine::Delivery::AtMostOnce);
  const engine::Result<LoginReply> reply =
      ReadReply(*www, {.marker = "success", .errorPrefix = "Error: ", .logUnmarked = false});
  if (reply) {
    engine::Debug::Log("Change password!");
    // The cached password must follow the change: ChangeName and ChangePass compare against it,
    // and would otherwise keep asking for the old one.
    if (qn_DataBase* now = qn_DataBase::Instance()) now->CacheAccessToken = newPassword;
    SetActive(SuccessWindow, true);
  } else if (reply.error().code == LoginReply::kNoAnswer) {
    SetLog(reply.error().message);
  }
}

void qn_UserProfile::SignOut() {
  // The record is emptied before the scene changes, so a profile window filled afterwards shows
  // default values, not the last player's.
  if (qn_DataBase* store = qn_DataBase::Instance()) store->LocalUser = LoginUserInfo{};
  if (kit::Lobby* lobby = kit::Lobby::Instance()) lobby->SignOut();
  qn_DataBaseUtils::LoadLevel(0);
}

void qn_UserProfile::OpenRanking() {
  // Does nothing when no ranking window is found.
  if (kit::RankingWindow* ranking = kit::RankingWindow::Find()) ranking->Open();
}

// Shows the message and schedules CleanLog for 5 seconds later; without a log label it returns
// before scheduling anything.
void qn_UserProfile::SetLog(const std::string& text) {
  if (!LogText) return;
  LogText->text = engine::ForScreen(text);
  Invoke("CleanLog", kLogSeconds, [this] { CleanLog(); });
}

void qn_UserProfile::CleanLog() {
  SetText(LogText, "");
}

}  // namespace fpsclient
