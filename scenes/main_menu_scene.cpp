#include "fpsclient/api/api_controller.h"
#include "fpsclient/menu/api_manager.h"
#include "fpsclient/menu/ignore_ui_raycast_when_inactive.h"
#include "fpsclient/menu/match_details.h"
#include "fpsclient/menu/native_ads_activator.h"
#include "fpsclient/menu/orientation_manager.h"
#include "fpsclient/menu/rotate_icon.h"
#include "fpsclient/menu/ui_manager.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/weak_call.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

namespace {

using Type = engine::InputField::ContentType;
using Operation = void (UIManager::*)();

// A button bound to one of the screen's operations, on an object named after it.
void Bind(engine::GameObject* parent, const std::string& name, const std::string& label,
          UIManager* ui, Operation operation) {
  layout::Button(parent, name, label, engine::WeakCall(ui, operation));
}

engine::Canvas* AddCanvas(engine::Scene& scene, const std::string& name, bool enabled, int order) {
  auto* canvas = layout::Layer(scene.CreateObject(name), order, /*blocksRaycasts=*/false);
  canvas->enabled = enabled;
  return canvas;
}

void LayOutLogin(engine::GameObject* canvas, UIManager& ui) {
  ui.loginPanel = layout::Panel(canvas, "loginPanel", true);
  ui.usernamePotrait = layout::Field(ui.loginPanel.get(), "usernamePotrait", Type::IntegerNumber);
  ui.passwordPotrait = layout::Field(ui.loginPanel.get(), "passwordPotrait", Type::Password);
  Bind(ui.loginPanel.get(), "OnLoginButtonClick", "Login", &ui, &UIManager::OnLoginButtonClick);
  Bind(ui.loginPanel.get(), "ShowRegisterPanel", "Register", &ui, &UIManager::ShowRegisterPanel);
  Bind(ui.loginPanel.get(), "ShowForgotPasswordPopup", "Forgot password?", &ui,
       &UIManager::ShowForgotPasswordPopup);

  ui.registerPanel = layout::Panel(canvas, "registerPanel", false);
  ui.phoneNumberText =
      layout::Field(ui.registerPanel.get(), "phoneNumberText", Type::IntegerNumber);
  ui.passwordText = layout::Field(ui.registerPanel.get(), "passwordText", Type::Password);
  ui.fullNameText = layout::Field(ui.registerPanel.get(), "fullNameText");
  ui.emailIdText = layout::Field(ui.registerPanel.get(), "emailIdText", Type::EmailAddress);
  Bind(ui.registerPanel.get(), "OnSignUpButtonClick", "Sign up", &ui,
       &UIManager::OnSignUpButtonClick);
  Bind(ui.registerPanel.get(), "ShowLoginPanel", "Back to login", &ui, &UIManager::ShowLoginPanel);

  // The verify step and the reset popup open over the login and registration panels.
  ui.verifyOTPPanel = layout::Popup(canvas, "verifyOTPPanel", layout::kWindow);
  ui.OTPText = layout::Field(ui.verifyOTPPanel.get(), "OTPText", Type::IntegerNumber);
  Bind(ui.verifyOTPPanel.get(), "VerifyOTPButton", "Verify", &ui, &UIManager::VerifyOTPButton);
  Bind(ui.verifyOTPPanel.get(), "CloseVerifyOTPPanel", "Close", &ui,
       &UIManager::CloseVerifyOTPPanel);

  ui.forgotPasswordPopup = layout::Popup(canvas, "forgotPasswordPopup", layout::kWindow);
  ui.ForgotPasswordMailText =
      layout::Field(ui.forgotPasswordPopup.get(), "ForgotPasswordMailText", Type::EmailAddress);
  Bind(ui.forgotPasswordPopup.get(), "ForgotPassword", "Send reset link", &ui,
       &UIManager::ForgotPassword);
  Bind(ui.forgotPasswordPopup.get(), "CloseForgotPasswordPopup", "Close", &ui,
       &UIManager::CloseForgotPasswordPopup);
}

void LayOutProfile(engine::GameObject* canvas, UIManager& ui) {
  engine::GameObject* profile = layout::Panel(canvas, "profilePanel", true);
  ui.profile_fullNameText = layout::Label(profile, "profile_fullNameText", "");
  ui.profile_balanceText = layout::Label(profile, "profile_balanceText", "");
  ui.profile_levelText = layout::Label(profile, "profile_levelText", "");
  ui.profile_gamesPlayedText = layout::Label(profile, "profile_gamesPlayedText", "");
  Bind(profile, "LoadGame", "Play", &ui, &UIManager::LoadGame);
  Bind(profile, "OnLogoutButtonClick", "Logout", &ui, &UIManager::OnLogoutButtonClick);
  Bind(profile, "OpenWebSite", "Web site", &ui, &UIManager::OpenWebSite);
  Bind(profile, "SendMail", "Support", &ui, &UIManager::SendMail);

  engine::GameObject* list = layout::Panel(canvas, "matchList", true);
  ui.matchDetailsParent = layout::Panel(list, "matchDetailsParent", true);
  ui.matchDetailsParent->AddComponent<engine::LayoutGroup>();
  ui.matchDetailsParent->rect.sizeDelta = {1080, 0};
  ui.matchDetailsPrefab = BuildMatchRow;

  engine::GameObject* withdraw = layout::Panel(canvas, "withdrawPanel", true);
  ui.beneficiaryNameText = layout::Field(withdraw, "beneficiaryNameText");
  ui.bankNameText = layout::Field(withdraw, "bankNameText");
  ui.bankAccountNumberText = layout::Field(withdraw, "bankAccountNumberText");
  ui.ifscCodeText = layout::Field(withdraw, "ifscCodeText");
  ui.amountText = layout::Field(withdraw, "amountText", Type::IntegerNumber);
  Bind(withdraw, "Withdraw", "Withdraw", &ui, &UIManager::Withdraw);

  engine::GameObject* ads = canvas->AddChild("NativeAds");
  auto* activator = ads->AddComponent<NativeAdsActivator>();
  activator->NativeAds1 = layout::Panel(ads, "NativeAds1", false);
  activator->NativeAds2 = layout::Panel(ads, "NativeAds2", false);
  activator->NativeAds3 = layout::Panel(ads, "NativeAds3", false);
}

// A message may come from a dialog, a request may start from a message (logout), and the
// new-version popup is answered while the loading popup stays up.
void LayOutPopups(engine::GameObject* canvas, UIManager& ui) {
  ui.loginErrorPopup = layout::Popup(canvas, "loginErrorPopup", layout::kMessage);
  ui.loginPromptText = layout::Label(ui.loginErrorPopup.get(), "loginPromptText", "");
  Bind(ui.loginErrorPopup.get(), "CloseLoginErrorPopup", "OK", &ui,
       &UIManager::CloseLoginErrorPopup);

  ui.loadingPopup = layout::Popup(canvas, "loadingPopup", layout::kLoading);
  ui.loadingPopup->AddComponent<IgnoreUiRaycastWhenInactive>();
  layout::Spinner(ui.loadingPopup.get(), "loadingIcon")->gameObject()->AddComponent<RotateIcon>();

  ui.newVersionPopup = layout::Popup(canvas, "newVersionPopup", layout::kAlert);
  layout::Label(ui.newVersionPopup.get(), "newVersionText",
                "A new version of the game is available");
  Bind(ui.newVersionPopup.get(), "NewVersionOpen", "Update", &ui, &UIManager::NewVersionOpen);
  Bind(ui.newVersionPopup.get(), "QuitApp", "Quit", &ui, &UIManager::QuitApp);
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene) {
  engine::Engine& engine = *engine::Engine::Current();
  auto* controller = scene.CreateObject("APIController")->AddComponent<APIController>();
  controller->baseURL = engine.deployment().apiBaseURL;
  controller->apiKey = engine.deployment().apiKey;
  // The session lives on across scenes: only the first main menu brings a session manager.
  if (!engine.FindObjectOfType<APIManager>(/*includeInactive=*/true)) {
    scene.CreateObject("APIManager")->AddComponent<APIManager>();
  }
  auto* ui = scene.CreateObject("UIManager")->AddComponent<UIManager>();
  scene.CreateObject("OrientationManager")->AddComponent<OrientationManager>();

  ui->loginCanvas = AddCanvas(scene, "loginCanvas", true, layout::kScreen);
  LayOutLogin(ui->loginCanvas->gameObject(), *ui);
  ui->userProfileCanvas = AddCanvas(scene, "userProfileCanvas", false, layout::kScreen);
  LayOutProfile(ui->userProfileCanvas->gameObject(), *ui);
  LayOutPopups(AddCanvas(scene, "popupCanvas", true, layout::kMessage)->gameObject(), *ui);
}

engine::GameObject* BuildMatchRow(engine::GameObject* parent) {
  return engine::Engine::Current()->Instantiate(
      parent, "MatchDetails", [](engine::GameObject& row) {
        row.rect.sizeDelta = {1080, 210};
        auto* details = row.AddComponent<MatchDetails>();
        details->winIndicatorText = layout::Label(&row, "winIndicatorText", "");
        details->vsIndicatorText = layout::Label(&row, "vsIndicatorText", "");
        details->winAmountText = layout::Label(&row, "winAmountText", "");
        details->entryFeeText = layout::Label(&row, "entryFeeText", "");
        details->playedOnText = layout::Label(&row, "playedOnText", "");
      });
}

}  // namespace fpsclient
