#pragma once
// UIManager: the controller of the main-menu scene, a portrait screen with the login canvas (login,
// registration with a one-time code, password reset) and the profile canvas (profile, match list,
// withdrawal, play). Its operations are bound to the screen's buttons: they check the input, show
// messages and call the session manager's builders, whose handlers update the same widgets.
// Every reference is set when the scene is laid out; each sits on an object named after it.

#include <functional>
#include <optional>
#include <string>

#include "fpsclient/api/messages.h"
#include "fpsclient/api/singleton.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class UIManager : public Singleton<UIManager> {
 public:
  static constexpr int kEntryFee = 20;
  static constexpr int kGameId = 3;

  engine::Ref<engine::Canvas> loginCanvas;
  engine::Ref<engine::Canvas> userProfileCanvas;
  engine::Ref<engine::GameObject> loginPanel;
  engine::Ref<engine::GameObject> registerPanel;
  engine::Ref<engine::InputField> usernamePotrait;
  engine::Ref<engine::InputField> phoneNumberText;
  engine::Ref<engine::InputField> passwordText;
  engine::Ref<engine::InputField> fullNameText;
  engine::Ref<engine::InputField> emailIdText;
  engine::Ref<engine::InputField> OTPText;
  engine::Ref<engine::InputField> ForgotPasswordMailText;
  engine::Ref<engine::InputField> passwordPotrait;
  engine::Ref<engine::GameObject> verifyOTPPanel;
  engine::Ref<engine::GameObject> loginErrorPopup;
  engine::Ref<engine::Text> loginPromptText;
  engine::Ref<engine::GameObject> loadingPopup;
  engine::Ref<engine::GameObject> forgotPasswordPopup;
  engine::Ref<engine::GameObject> newVersionPopup;
  engine::Ref<engine::Text> profile_fullNameText;
  engine::Ref<engine::Text> profile_balanceText;
  engine::Ref<engine::Text> profile_levelText;
  engine::Ref<engine::Text> profile_gamesPlayedText;
  // The match list's content area; its rectangle's height is fitted to the rows.
  engine::Ref<engine::GameObject> matchDetailsParent;
  // Builds one match row (an object with a MatchDetails behaviour) under the given parent.
  std::function<engine::GameObject*(engine::GameObject* parent)> matchDetailsPrefab;
  engine::Ref<engine::InputField> beneficiaryNameText;
  engine::Ref<engine::InputField> bankNameText;
  engine::Ref<engine::InputField> bankAccountNumberText;
  engine::Ref<engine::InputField> ifscCodeText;
  engine::Ref<engine::InputField> amountText;
  std::string newversionURL;

  // Bound to buttons.
  void OnLoginButtonClick();
  void OnSignUpButtonClick();
  void VerifyOTPButton();
  void ForgotPassword();
  void OnLogoutButtonClick();
  void Withdraw();
  void LoadGame();
  void NewVersionOpen();
  void OpenWebSite();
  void SendMail();
  void QuitApp();
  void ShowRegisterPanel();
  void ShowLoginPanel();
  void ShowForgotPasswordPopup();
  void CloseForgotPasswordPopup();
  void CloseLoginErrorPopup();
  void CloseVerifyOTPPanel();

  void LoadUserProfileData();
  void UpdateUserBalance();
  void RequestGameSessionRequest();
  void RequestGameSessionResponse(bool status,
                                  std::optional<::fpsclient::RequestGameSessionResponse> response,
                                  std::string message);
  void RequestToLoadNextScene(std::string nextLevelLoad);

  // The screen's common steps, also used by the session manager's handlers.
  void ShowLoading(bool visible);
  void ShowMessage(const std::string& text);
  static void Clear(const engine::Ref<engine::InputField>& field);

 protected:
  // The screen's opening steps run when it is created (its scene built, every reference set), so
  // the version check leaves in the scene's first frame rather than a frame later at Start.
  void Awake() override;
};

}  // namespace fpsclient
