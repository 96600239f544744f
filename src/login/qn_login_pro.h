#pragma once
// qn_LoginPro: the login screen's controller. When the screen opens it makes sure a data store
// exists, fades in, asks the login server for the client's address and the game version, then
// signs the remembered player in again, offers guest play, or waits for the player. It sends the
// sign-in, registration, recovery and password-change requests (one at a time: isRequesting),
// owns the screen's panels, message line and indicators, and hands a signed-in account to the
// data store.
//
// Main thread only. Requests are tasks of this object: a call returns at once and the answer is
// handled in a later frame; the tasks are dropped with the screen. Passwords are never logged.

#include <functional>
#include <string>
#include <vector>

#include "fpsclient/account/login_user_info.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/kit/ban_check.h"
#include "fpsclient/kit/login_screen.h"
#include "fpsclient/kit/sign_in_form.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/task.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class qn_LoginPro : public engine::Behaviour, public kit::LoginScreen {
 public:
  // Panels used by the controller: 0 sign-in, 2 account not yet active, 3 signed in, 4 after
  // registration, 7 reset-key entry (the kit's forms use 5 and 6).
  std::vector<engine::Ref<engine::GameObject>> Panels;
  engine::Ref<engine::GameObject> LoadingUI;
  // Builds the data store's object (at the root) when none exists.
  std::function<engine::GameObject*()> DataBaseTemplate;
  engine::Ref<engine::GameObject> TermsAndConditions;
  engine::Ref<engine::GameObject> AdminPanelButon;
  engine::Ref<engine::GameObject> ClanButton;
  engine::Ref<engine::GameObject> OutdatedUI;
  engine::Ref<engine::Animator> PanelAnim;
  engine::Ref<engine::Text> LogText;
  engine::Ref<engine::Text> LoginSuccessText;
  engine::Ref<engine::CanvasGroup> FadeAlpha;
  engine::Ref<engine::Button> GuestButton;
  engine::Event<> OnLogin;
  engine::Event<> OnLogOut;
  bool isRequesting = false;
  engine::Ref<qn_DataBase> DataBase;
  bool isLogin = false;
  LoginUserInfo LocalUserInfo;
  std::string lastKey;
  engine::Ref<kit::BanCheck> Ban;
  std::string currentIP;
  engine::Ref<kit::SignInForm> SignIn;

  // The stored controller, or the first in the loaded scenes; never created. May be none.
  static qn_LoginPro* Instance();
  // Upper-case hexadecimal MD5 of the text as 7-bit ASCII.
  static std::string Md5Sum(const std::string& text);

  void Login(const std::string& loginName, const std::string& password) override;
  void PlayAsGuest();
  void Continue();
  // Signs the data store out, forgets the remembered sign-in, clears the sign-in form, returns
  // to panel 0 and raises OnLogOut. Also ends this screen's sign-in (isLogin), so no password
  // change can be sent for the account that left.
  void SignOut();
  // Signs the remembered player in again (RememberSession only); true when Login was called.
  bool CheckSessionCredentials();
  void SetLogText(const std::string& text) override;
  void ChangePanel(int panelIndex) override;
  void LoadAdminPanel();
  void LoadClanMenu();
  void ShowTerms(bool show);
  // The message of a refusal's error code into LogText; code 7 also changes to panel 2.
  void ErrorType(const std::string& reply);
  std::string GetKey() const override { return lastKey; }
  std::string CurrentIp() const { return currentIP; }

  // Registration and recovery.
  void SinUp(const std::string& loginName, const std::string& nickName, const std::string& password,
             const std::string& email) override;
  void RequestNewPassword(const std::string& loginName, const std::string& email) override;
  void ResetPassword(const std::string& loginName, const std::string& newPassword) override;
  void ChangePassword(const std::string& currentPassword, const std::string& newPassword) override;

  // Tasks.
  engine::Task DoStartSequence();
  engine::Task InitRequest();
  engine::Task LoginProcess(std::string loginName, std::string password);
  engine::Task LoadSceneSecuence(std::string sceneName);
  engine::Task ChangePanelAnim(int panelIndex);
  engine::Task RegisterProcess(std::string loginName, std::string nickName, std::string password,
                               std::string email);
  engine::Task PasswordRequest(std::string loginName, std::string email);
  engine::Task ResetPasswordCall(std::string loginName, std::string newPassword);
  engine::Task ChangePasswordRequest(std::string currentPassword, std::string newPassword);

  // The loading window's part of the kit's login screen.
  bool LoadingWindowShowing() const override;
  void SetLoadingWindowText(const std::string& text) override;
  void ClientCleared() override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  // Step 8 of the start: the remembered sign-in, or the loading window hidden and guest play.
  void FinishStart();
  void ShowGuestButton();
  // The shared opening and closing of every account request.
  void BeginRequest();
  void EndRequest();
  // The post of a reset or change-password form and its reply: on the marker the done text and
  // panel, otherwise the error; then the request's closing.
  engine::Task PostAccountForm(URLType type, engine::WebForm form, std::string doneText,
                               int donePanel);

  static inline engine::PerGame<engine::Ref<qn_LoginPro>> instance_;  // each game's own
};

}  // namespace fpsclient
