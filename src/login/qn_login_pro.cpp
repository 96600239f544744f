/*
 * Drives the login screen from its opening to the next scene. Awake finds the objects it works
 * with, and Start runs the fade, which leads to the start request, an optional ban check and then
 * a remembered sign-in or guest play. A sign-in passes from Login to LoginProcess, which reads the
 * reply, fills the data store and ends in a scene load or the signed-in panel. BeginRequest and
 * EndRequest bracket it, and isRequesting turns further sign-ins away meanwhile. Objects that may
 * be absent are tested before use.
 */
#include "fpsclient/login/qn_login_pro.h"

#include <algorithm>
#include <memory>

#include "fpsclient/account/login_error_code.h"
#include "fpsclient/account/login_reply.h"
#include "fpsclient/account/md5_sum.h"
#include "fpsclient/datastore/qn_data_base_utils.h"
#include "fpsclient/kit/game_data.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/kit/player_shop_data.h"
#include "fpsclient/login/qn_vessa_loading_window.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/text_cut.h"
#include "fpsclient/platform/net/network_service.h"

namespace fpsclient {

namespace {

// Positions in Panels, so reordering that list means changing these too.
constexpr int kSignInPanel = 0;
constexpr int kNotActivePanel = 2;
constexpr int kSignedInPanel = 3;

// A failed sign-in is logged; a refusal is an error code for the message line.
constexpr ReplyRule kSignInReply{
    .marker = "success", .inFirstField = true, .errorPrefix = "Error: ", .logUnmarked = false};

void ShowLoadingWindow(bool show) {
  if (qn_VessaLoadingWindow* window = qn_VessaLoadingWindow::Instance()) window->SetActive(show);
}

}  // namespace

// A live stored controller is returned without a search. Once the stored Ref reads null, the
// scenes are searched again, and the result is stored even when nothing was found.
qn_LoginPro* qn_LoginPro::Instance() {
  engine::Ref<qn_LoginPro>& cached = *instance_;
  if (qn_LoginPro* live = cached.get()) return live;
  engine::Engine* e = engine::Engine::Current();
  cached = e ? e->FindObjectOfType<qn_LoginPro>(/*includeInactive=*/true) : nullptr;
  return cached.get();
}

std::string qn_LoginPro::Md5Sum(const std::string& text) {
  // The leading :: picks the free function; an unqualified call would find this member and recurse
  // without end.
  return ::fpsclient::Md5Sum(text);
}

// ---- start of the screen -------------------------------------------------------------------

void qn_LoginPro::Awake() {
  PlayerShopData::ServeAccountRecords();
  engine::Engine* e = engine::Engine::Current();
  // An inactive store counts as existing, so no second one is built. This has to come before
  // DataBase is looked up below.
  if (e && !e->FindObjectOfType<qn_DataBase>(/*includeInactive=*/true) && DataBaseTemplate) {
    DataBaseTemplate();
  }
  DataBase = qn_DataBase::Instance();
  Ban = e ? e->FindObjectOfType<kit::BanCheck>(/*includeInactive=*/true) : nullptr;
  SignIn = gameObject()->GetComponentInChildren<kit::SignInForm>(/*includeInactive=*/true);
  // The guest button starts disabled and hidden; ShowGuestButton undoes both.
  if (GuestButton) GuestButton->interactable = false;
  if (AdminPanelButon) AdminPanelButon->SetActive(false);
  if (ClanButton) ClanButton->SetActive(false);
  if (GuestButton) GuestButton->gameObject()->SetActive(false);
}

void qn_LoginPro::Start() {
  ChangePanel(kSignInPanel);
  if (LoadingUI) LoadingUI->SetActive(false);
  StartCoroutine(DoStartSequence());
}

// Takes each frame's delta time off the alpha: at 0.02 a frame, 1 falls to 0 in about 50 frames.
// The start request follows the fade, or comes at once when there is no FadeAlpha.
engine::Task qn_LoginPro::DoStartSequence() {
  if (FadeAlpha) {
    FadeAlpha->alpha = 1;
    while (FadeAlpha && FadeAlpha->alpha > 0) {
      co_await engine::NextFrame();
      // The group can go away during the wait, so it is tested again before it is written.
      if (!FadeAlpha) break;
      FadeAlpha->alpha = std::max(
          0.0f, FadeAlpha->alpha - static_cast<float>(engine::Engine::Current()->deltaTime()));
    }
  }
  StartCoroutine(InitRequest());
}

// Takes the client's address from the reply's first field and, when the version check is on, the
// server's game version from the second.
engine::Task qn_LoginPro::InitRequest() {
  ShowLoadingWindow(true);
  co_await engine::WaitSeconds(0.5);
  // The game data loads on first use.
  const kit::GameData* game = kit::GameData::Instance();
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  if (!settings) {
    engine::Debug::LogError("No login settings: the login server cannot be reached.");
    co_return;
  }
  auto www = engine::WebRequest::Get(settings->URL(URLType::Init));
  co_await www->Send();
  const engine::Result<LoginReply> reply = LoginReply::Of(*www);
  www.reset();
  if (!reply) {
    engine::Debug::LogError(reply.error().message);
    co_return;
  }
  if (settings->fullLogs) engine::Debug::Log("IP Result: " + reply->text());
  currentIP = reply->fields()[0];
  if (settings->checkGameVersion) {
    const engine::Result<std::string> serverVersion = reply->Field(1);
    if (!serverVersion) {
      // Without the server's version the start cannot be judged; the player may still sign in.
      engine::Debug::LogError("The login server's start reply holds no game version: " +
                              reply->text());
      ShowLoadingWindow(false);
      co_return;
    }
    const std::string clientVersion = game ? game->gameVersion : std::string();
    // The versions are compared as plain text, so "1.2" and "1.2.0" count as different. An
    // outdated client gets neither the remembered sign-in nor the guest button.
    if (clientVersion != *serverVersion) {
      if (OutdatedUI) OutdatedUI->SetActive(true);
      ShowLoadingWindow(false);
      engine::Debug::LogWarning("Outdated version: " + clientVersion + " - " + *serverVersion);
      co_return;
    }
  }
  // FinishStart is left to ClientCleared on this path. Running it here as well would try the
  // remembered sign-in before the ban check had answered.
  if (settings->detectBan && Ban) {
    Ban->CheckClient(currentIP);
    co_return;
  }
  FinishStart();
}

// Shows the guest button first, so here it is offered even while a remembered sign-in is under
// way.
void qn_LoginPro::ClientCleared() {
  ShowGuestButton();
  FinishStart();
}

void qn_LoginPro::FinishStart() {
  // The loading window stays up with this text while the sign-in runs; LoginProcess hides it when
  // it has run through.
  if (CheckSessionCredentials()) {
    SetLoadingWindowText("Authenticating previous session user...");
    return;
  }
  ShowLoadingWindow(false);
  ShowGuestButton();
}

// The guest path is offered, so the button must work wherever it is shown.
void qn_LoginPro::ShowGuestButton() {
  if (!GuestButton) return;
  GuestButton->gameObject()->SetActive(true);
  GuestButton->interactable = true;
}

bool qn_LoginPro::CheckSessionCredentials() {
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  if (!settings || settings->rememberMe != kit::RememberMe::RememberSession) return false;
  const std::string remembered = settings->RememberedCredentials();
  if (remembered.empty()) return false;
  // Splits at the first colon, so a password may hold colons but a login name may not: "ann:a:b"
  // gives the name "ann" and the password "a:b".
  const std::size_t colon = remembered.find(':');
  if (colon == std::string::npos) {
    // Text without a colon can't be split, so it is deleted and not tried again at the next start.
    settings->DeleteRememberedCredentials();
    return false;
  }
  if (!SignIn) return false;
  SignIn->SetFields(remembered.substr(0, colon), remembered.substr(colon + 1));
  return SignIn->Submit();
}

// ---- sign-in -------------------------------------------------------------------------------

void qn_LoginPro::Login(const std::string& loginName, const std::string& password) {
  // The settings are tested here because LoginProcess builds its URL from them without a test of
  // its own.
  if (isRequesting || !kit::LoginSettings::Instance()) return;
  StartCoroutine(LoginProcess(loginName, password));
}

// The texts are taken by value because the task outlives the call that started it, and references
// could dangle after a wait.
engine::Task qn_LoginPro::LoginProcess(std::string loginName, std::string password) {
  BeginRequest();
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  engine::WebForm form;
  form.AddField("name", loginName);
  form.AddField("password", password);
  auto www = co_await kit::LoginPost(settings->URL(URLType::Login), form);
  // The pointer from before the wait is not reused, and from here on null is allowed for.
  settings = kit::LoginSettings::Instance();
  if (settings && settings->fullLogs) engine::Debug::Log("Login Result: " + www->text());

  bool signedIn = false;
  if (const engine::Result<LoginReply> reply = ReadReply(*www, kSignInReply); !reply) {
    // Only a reply without the success marker is handed to ErrorType, which reads it as a refusal.
    if (reply.error().code == LoginReply::kUnmarked) ErrorType(reply.error().message);
  } else {
    LoginUserInfo info;
    if (const engine::Result<void> parsed = info.ParseFullData(reply->fields()); !parsed) {
      // A reply that does not read is a refused sign-in: the player may try again.
      engine::Debug::LogError("Sign-in reply not understood: " + parsed.error().message);
      SetLogText(parsed.error().message);
    } else {
      // Filled in before the record goes to the store and to LocalUserInfo, so both get the
      // address that InitRequest received.
      info.IP = currentIP;
      if (qn_DataBase* store = DataBase.get()) {
        store->OnLogin(info);
        store->CacheAccessToken = password;
      }
      LocalUserInfo = info;
      if (SignIn) SignIn->FillSignedIn(LocalUserInfo);
      if (GuestButton) GuestButton->gameObject()->SetActive(false);
      SetLogText("Sign In success!");
      // Asked before isLogin is set and OnLogin is raised, so a banned account reaches neither.
      // That exit also skips EndRequest: isRequesting stays true and Login returns at once from
      // then on.
      if (settings && settings->detectBan && Ban) {
        bool banned = false;
        co_await Ban->IsAccountBanned(info.LoginName, &banned);
        // The ban screen covers this screen; nothing more may start from it.
        if (banned) co_return;
      }
      isLogin = true;
      net::NetworkService::SetLocalNickName(info.NickName);
      OnLogin.Invoke();
      if (settings && settings->rememberMe == kit::RememberMe::RememberSession && SignIn &&
          SignIn->IsRememberTicked()) {
        // Joined with a colon, the form that CheckSessionCredentials splits. This is reached only
        // after the server has accepted the pair.
        settings->SaveRememberedCredentials(loginName + ":" + password);
      }
      signedIn = true;
    }
  }
  if (signedIn) {
    www.reset();
    // isRequesting stays set through this pause, so a second sign-in can't begin before the next
    // scene or panel is chosen.
    co_await engine::WaitSeconds(1);
    settings = kit::LoginSettings::Instance();
    if (settings && settings->autoLoadScene) {
      Continue();
    } else {
      if (LoginSuccessText)
        LoginSuccessText->text = "Welcome <b>" + engine::ForScreen(LocalUserInfo.NickName) + "</b>";
      const LoginUserInfo::Status status = LocalUserInfo.UserStatus;
      // Shown for these two statuses only; SignOut hides it again for the next account.
      if (AdminPanelButon &&
          (status == LoginUserInfo::Status::Admin || status == LoginUserInfo::Status::Moderator)) {
        AdminPanelButon->SetActive(true);
      }
      ChangePanel(kSignedInPanel);
    }
  }
  www.reset();
  ShowLoadingWindow(false);
  EndRequest();
}

// Needs a matching EndRequest wherever the player may try again, because Login does nothing while
// isRequesting is set. Clearing the message line keeps an earlier error from standing beside the
// new request.
void qn_LoginPro::BeginRequest() {
  isRequesting = true;
  if (LoadingUI) LoadingUI->SetActive(true);
  SetLogText("");
}

void qn_LoginPro::EndRequest() {
  if (LoadingUI) LoadingUI->SetActive(false);
  isRequesting = false;
}

void qn_LoginPro::PlayAsGuest() {
  // Set before the scene load starts, so the store already marks the player as a guest when the
  // next scene opens.
  if (qn_DataBase* store = DataBase.get()) store->isGuest = true;
  Continue();
}

void qn_LoginPro::Continue() {
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  if (settings) StartCoroutine(LoadSceneSecuence(settings->afterLoginScene));
}

void qn_LoginPro::LoadAdminPanel() {
  StartCoroutine(LoadSceneSecuence("AdminPanel"));
}

void qn_LoginPro::LoadClanMenu() {
  StartCoroutine(LoadSceneSecuence("ClanMenu"));
}

// Fades out at twice the speed of the opening fade: at a delta time of 0.02 the step is 0.04,
// about 25 frames from 0 to 1. The level loads after that, or at once when there is no FadeAlpha.
engine::Task qn_LoginPro::LoadSceneSecuence(std::string sceneName) {
  while (FadeAlpha && FadeAlpha->alpha < 1) {
    co_await engine::NextFrame();
    if (!FadeAlpha) break;
    const float step = 2 * static_cast<float>(engine::Engine::Current()->deltaTime());
    FadeAlpha->alpha = std::min(1.0f, FadeAlpha->alpha + step);
  }
  qn_DataBaseUtils::LoadLevel(sceneName);
}

void qn_LoginPro::SignOut() {
  if (qn_DataBase* store = DataBase.get()) store->SignOut();
  if (const kit::LoginSettings* settings = kit::LoginSettings::Instance()) {
    // Without this, the next start under RememberSession would sign the same player in again.
    settings->DeleteRememberedCredentials();
  }
  if (SignIn) SignIn->ClearFields();
  isLogin = false;
  LocalUserInfo = LoginUserInfo{};
  ChangePanel(kSignInPanel);
  // Raised after the sign-in state is cleared, so listeners find isLogin false and LocalUserInfo
  // empty.
  OnLogOut.Invoke();
  if (AdminPanelButon) AdminPanelButon->SetActive(false);
}

// ---- the screen ----------------------------------------------------------------------------

// Every message line passes here, a server's error text among them.
void qn_LoginPro::SetLogText(const std::string& text) {
  if (LogText) LogText->text = engine::ForScreen(text);
}

void qn_LoginPro::ErrorType(const std::string& reply) {
  const LoginReply refusal(reply);
  SetLogText(refusal.ErrorMessage());
  const engine::Result<int> code = refusal.ErrorCode();
  // A reply whose code can't be read still shows its message but leaves the panel as it is.
  if (code && *code == static_cast<int>(LoginErrorCode::NotActive)) ChangePanel(kNotActivePanel);
}

void qn_LoginPro::ChangePanel(int panelIndex) {
  StartCoroutine(ChangePanelAnim(panelIndex));
}

// Swaps the panels halfway through the change animation: a state of 0.6 seconds swaps after 0.3.
// Without an animator the length is 0.
engine::Task qn_LoginPro::ChangePanelAnim(int panelIndex) {
  float length = 0;
  if (PanelAnim) {
    PanelAnim->Play("change", 0);
    length = PanelAnim->CurrentStateLength(0);
  }
  co_await engine::WaitSeconds(length / 2);
  // Tested before the panels are hidden, so a bad index leaves the present panel showing.
  if (panelIndex < 0 || static_cast<std::size_t>(panelIndex) >= Panels.size()) {
    engine::Debug::LogError("No panel " + std::to_string(panelIndex) + " on the login screen");
    co_return;
  }
  // The panel now showing isn't recorded anywhere, so all are hidden before the chosen one is
  // shown.
  for (const engine::Ref<engine::GameObject>& panel : Panels)
    engine::SetActive(panel, false);
  engine::SetActive(Panels[panelIndex], true);
}

void qn_LoginPro::ShowTerms(bool show) {
  if (TermsAndConditions) TermsAndConditions->SetActive(show);
}

bool qn_LoginPro::LoadingWindowShowing() const {
  const qn_VessaLoadingWindow* window = qn_VessaLoadingWindow::Instance();
  // A missing window counts as not showing, so it doesn't block the sign-in button.
  return window && window->isShowing();
}

void qn_LoginPro::SetLoadingWindowText(const std::string& text) {
  if (qn_VessaLoadingWindow* window = qn_VessaLoadingWindow::Instance()) window->SetText(text);
}

}  // namespace fpsclient
