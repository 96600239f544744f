/*
 * Builds the main menu as three canvases driven by one UIManager: login and registration, the
 * player's profile, and the popups drawn over both. The builders put each input, text and panel
 * that UIManager works with into its fields, and the buttons call its operations through Bind. At
 * the start the login canvas is enabled and the profile canvas is not. Match rows are not part of
 * the built scene: UIManager is given BuildMatchRow as its prefab, a function that makes one row
 * under a given parent. The API controller takes its address and key from the engine's deployment
 * settings.
 */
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
  // Operation matches UIManager members that take no arguments and return nothing; a button that
  // has to pass a value needs a lambda and layout::Button directly.
  layout::Button(parent, name, label, engine::WeakCall(ui, operation));
}

engine::Canvas* AddCanvas(engine::Scene& scene, const std::string& name, bool enabled, int order) {
  engine::GameObject* root = scene.CreateObject(name);
  auto* canvas = layout::Layer(root, order, /*blocksRaycasts=*/false);
  layout::Screen(root);
  // The flag is set on the canvas component and leaves the object's own active state alone, so
  // code that looks for a hidden canvas has to check enabled.
  canvas->enabled = enabled;
  return canvas;
}

// A window in the middle of the screen, its widgets in a column.
void Card(engine::GameObject* window, float height) {
  // Replaces the popup's stretched rectangle with a centred box. The column does not resize it, so
  // the height passed in must cover 50 of padding above and below, the widgets and a gap of 28
  // between them.
  layout::Place(window, layout::Box(0.5f, 0.5f, 0, 0, layout::kWidth, height));
  layout::Column(window, 50);
}

void LayOutLogin(engine::GameObject* canvas, UIManager& ui) {
  // Above the panels, which leave room for it.
  layout::Place(layout::Title(canvas, "loginTitle", "Welcome"), layout::Band(160, 120));

  ui.loginPanel = layout::Panel(canvas, "loginPanel", true);
  // The title's band ends at 160 + 120 = 280 and the panel's widgets start at 360. The title hangs
  // on the canvas and not on a panel, so it stays when login and registration change places; the
  // registration panel has the same padding for that reason.
  layout::Column(ui.loginPanel.get(), 0)->padding = {layout::kMargin, layout::kMargin, 360, 60};
  ui.usernamePotrait =
      layout::Field(ui.loginPanel.get(), "usernamePotrait", "Phone number", Type::IntegerNumber);
  ui.passwordPotrait =
      layout::Field(ui.loginPanel.get(), "passwordPotrait", "Password", Type::Password);
  Bind(ui.loginPanel.get(), "OnLoginButtonClick", "Login", &ui, &UIManager::OnLoginButtonClick);
  Bind(ui.loginPanel.get(), "ShowRegisterPanel", "Register", &ui, &UIManager::ShowRegisterPanel);
  Bind(ui.loginPanel.get(), "ShowForgotPasswordPopup", "Forgot password?", &ui,
       &UIManager::ShowForgotPasswordPopup);

  // Takes the same area as the login panel and so starts hidden; showing both at once would lay
  // their fields over each other.
  ui.registerPanel = layout::Panel(canvas, "registerPanel", false);
  layout::Column(ui.registerPanel.get(), 0)->padding = {layout::kMargin, layout::kMargin, 360, 60};
  ui.phoneNumberText =
      layout::Field(ui.registerPanel.get(), "phoneNumberText", "Phone number", Type::IntegerNumber);
  ui.passwordText =
      layout::Field(ui.registerPanel.get(), "passwordText", "Password", Type::Password);
  ui.fullNameText = layout::Field(ui.registerPanel.get(), "fullNameText", "Full name");
  ui.emailIdText =
      layout::Field(ui.registerPanel.get(), "emailIdText", "E-mail address", Type::EmailAddress);
  Bind(ui.registerPanel.get(), "OnSignUpButtonClick", "Sign up", &ui,
       &UIManager::OnSignUpButtonClick);
  Bind(ui.registerPanel.get(), "ShowLoginPanel", "Back to login", &ui, &UIManager::ShowLoginPanel);

  // The verify step and the reset popup open over the login and registration panels.
  ui.verifyOTPPanel = layout::Popup(canvas, "verifyOTPPanel", layout::kWindow);
  // One field, two buttons and two gaps with the padding: 120 + 260 + 56 + 100 = 536, which fits
  // in 560. The reset popup below holds the same set.
  Card(ui.verifyOTPPanel.get(), 560);
  ui.OTPText = layout::Field(ui.verifyOTPPanel.get(), "OTPText", "Code from the text message",
                             Type::IntegerNumber);
  Bind(ui.verifyOTPPanel.get(), "VerifyOTPButton", "Verify", &ui, &UIManager::VerifyOTPButton);
  Bind(ui.verifyOTPPanel.get(), "CloseVerifyOTPPanel", "Close", &ui,
       &UIManager::CloseVerifyOTPPanel);

  ui.forgotPasswordPopup = layout::Popup(canvas, "forgotPasswordPopup", layout::kWindow);
  Card(ui.forgotPasswordPopup.get(), 560);
  ui.ForgotPasswordMailText = layout::Field(ui.forgotPasswordPopup.get(), "ForgotPasswordMailText",
                                            "E-mail address", Type::EmailAddress);
  Bind(ui.forgotPasswordPopup.get(), "ForgotPassword", "Send reset link", &ui,
       &UIManager::ForgotPassword);
  Bind(ui.forgotPasswordPopup.get(), "CloseForgotPasswordPopup", "Close", &ui,
       &UIManager::CloseForgotPasswordPopup);
}

// The profile at the top, the match list under it, the withdrawal form at the bottom.
void LayOutProfile(engine::GameObject* canvas, UIManager& ui) {
  engine::GameObject* profile = layout::Panel(canvas, "profilePanel", true);
  // The three areas share a 1920 high screen without overlap: the profile from 40 to 760, the
  // match list from 780 to 1340, the withdrawal form from 1414 to 1890. Making one taller means
  // moving its neighbours.
  layout::Place(profile, layout::Band(40, 720, 0));
  ui.profile_fullNameText = layout::Label(profile, "profile_fullNameText", "");
  layout::Style(ui.profile_fullNameText.get(), layout::kTitleFontSize);
  layout::Place(ui.profile_fullNameText.get(), layout::Band(20, 100));
  ui.profile_balanceText = layout::Label(profile, "profile_balanceText", "");
  layout::Style(ui.profile_balanceText.get(), 52);
  layout::Place(ui.profile_balanceText.get(), layout::Band(130, 140));  // two lines
  ui.profile_levelText = layout::Label(profile, "profile_levelText", "");
  // Two texts side by side with one gap: (960 - 28) / 2 = 466, so the second starts at 554 and
  // ends at 1020, on the right margin.
  const float half = (layout::kWidth - layout::kGap) / 2;
  layout::Place(ui.profile_levelText.get(), layout::Box(0, 0, layout::kMargin, 280, half, 110));
  ui.profile_gamesPlayedText = layout::Label(profile, "profile_gamesPlayedText", "");
  layout::Place(ui.profile_gamesPlayedText.get(),
                layout::Box(0, 0, layout::kMargin + half + layout::kGap, 280, half, 110));
  Bind(profile, "LoadGame", "Play", &ui, &UIManager::LoadGame);
  layout::Place(profile->Find("LoadGame"), layout::Band(410, 150));
  // Three smaller buttons side by side under Play.
  const char* const row[] = {"OnLogoutButtonClick", "OpenWebSite", "SendMail"};
  // The names in row serve twice, to create the buttons and to find them again for placing, so the
  // two uses cannot drift apart. The order of row is the order from left to right.
  Bind(profile, row[0], "Logout", &ui, &UIManager::OnLogoutButtonClick);
  Bind(profile, row[1], "Web site", &ui, &UIManager::OpenWebSite);
  Bind(profile, row[2], "Support", &ui, &UIManager::SendMail);
  const float third = (layout::kWidth - 2 * layout::kGap) / 3;
  for (int i = 0; i < 3; ++i) {
    // The row ends at 590 + 130 = 720, exactly the height of the profile panel; nothing more fits
    // below it.
    layout::Place(profile->Find(row[i]),
                  layout::Box(0, 0, layout::kMargin + i * (third + layout::kGap), 590, third,
                              layout::kButtonHeight));
  }

  // A scrolling area of rows, 210 high each (the session manager sets the content's height).
  engine::GameObject* list = layout::Panel(canvas, "matchList", true);
  layout::Place(list, layout::Band(780, 560, 0));
  // Clips the rows to the list's band. At 560 high it shows two rows of 210 and part of a third;
  // the rest of the content lies outside until it is scrolled.
  list->AddComponent<engine::RectMask>();
  ui.matchDetailsParent = layout::Panel(list, "matchDetailsParent", true);
  // Pinned to the top middle of the list with no height yet, so that it grows downwards as rows
  // come in. With no padding and no spacing in its column, n rows need n * 210: five take 1050.
  layout::Place(ui.matchDetailsParent.get(), layout::Box(0.5f, 0, 0, 0, 1080, 0));
  layout::Column(ui.matchDetailsParent.get(), 0, 0);
  // Stores the function without calling it; rows are made later, under whatever parent the caller
  // passes.
  ui.matchDetailsPrefab = BuildMatchRow;

  engine::GameObject* withdraw = layout::Panel(canvas, "withdrawPanel", true);
  // Three rows of two: the five fields and the button.
  layout::Place(withdraw, layout::Band(-30, 3 * layout::kFieldHeight + 2 * layout::kGap + 60, 0));
  // Two cells of 466 with a gap of 28 and a margin of 60 on both sides make the full 1080. The
  // grid fills in the order of creation, so the five fields come first and the Withdraw button,
  // added last, takes the sixth cell.
  auto* grid = layout::Grid(withdraw, {(layout::kWidth - layout::kGap) / 2, layout::kFieldHeight},
                            2, layout::kGap, layout::kMargin);
  // Replaces the margin of 60 above and below: 30 + 360 + 56 + 30 = 476, the height given to the
  // band.
  grid->padding.top = grid->padding.bottom = 30;
  grid->childAlignment = engine::TextAnchor::UpperLeft;
  ui.beneficiaryNameText = layout::Field(withdraw, "beneficiaryNameText", "Account holder");
  ui.bankNameText = layout::Field(withdraw, "bankNameText", "Bank");
  ui.bankAccountNumberText = layout::Field(withdraw, "bankAccountNumberText", "Account number");
  ui.ifscCodeText = layout::Field(withdraw, "ifscCodeText", "IFSC code");
  ui.amountText = layout::Field(withdraw, "amountText", "Amount (Rs.)", Type::IntegerNumber);
  Bind(withdraw, "Withdraw", "Withdraw", &ui, &UIManager::Withdraw);

  // The activator sits on the parent of the three panels, which start hidden, so its own object is
  // active while they are not.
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
  // A text of 180, a gap and one button with the padding: 180 + 28 + 130 + 100 = 438 of 460.
  Card(ui.loginErrorPopup.get(), 460);
  ui.loginPromptText = layout::Label(ui.loginErrorPopup.get(), "loginPromptText", "");
  layout::Style(ui.loginPromptText.get(), engine::Text::kDefaultFontSize,
                engine::TextAnchor::MiddleCenter);
  // The label's usual height is one line; 180 leaves room for messages that wrap.
  layout::Size(ui.loginPromptText->gameObject(), layout::kWidth, 180);
  Bind(ui.loginErrorPopup.get(), "CloseLoginErrorPopup", "OK", &ui,
       &UIManager::CloseLoginErrorPopup);

  // Over the whole screen, with the turning icon in its middle.
  ui.loadingPopup = layout::Popup(canvas, "loadingPopup", layout::kLoading);
  ui.loadingPopup->AddComponent<IgnoreUiRaycastWhenInactive>();
  auto* icon = layout::Spinner(ui.loadingPopup.get(), "loadingIcon");
  // On the icon's object and not on the popup, so that the picture turns while the popup around it
  // stays still.
  icon->gameObject()->AddComponent<RotateIcon>();
  layout::Place(icon, layout::Box(0.5f, 0.5f, 0, 0, 180, 180));

  ui.newVersionPopup = layout::Popup(canvas, "newVersionPopup", layout::kAlert);
  // The text of 140, two buttons and two gaps with the padding take 140 + 260 + 56 + 100 = 556 of
  // 620.
  Card(ui.newVersionPopup.get(), 620);
  layout::Style(layout::Label(ui.newVersionPopup.get(), "newVersionText",
                              "A new version of the game is available"),
                engine::Text::kDefaultFontSize, engine::TextAnchor::MiddleCenter)
      ->gameObject()
      ->rect.sizeDelta.y = 140;
  Bind(ui.newVersionPopup.get(), "NewVersionOpen", "Update", &ui, &UIManager::NewVersionOpen);
  Bind(ui.newVersionPopup.get(), "QuitApp", "Quit", &ui, &UIManager::QuitApp);
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene) {
  engine::Engine& engine = *engine::Engine::Current();
  // Unlike the session manager below, the controller is made anew with each main menu and belongs
  // to this scene. Its address and key are set right here, before the screens are built.
  auto* controller = scene.CreateObject("APIController")->AddComponent<APIController>();
  controller->baseURL = engine.deployment().apiBaseURL;
  controller->apiKey = engine.deployment().apiKey;
  // The session lives on across scenes: only the first main menu brings a session manager.
  if (!engine.FindObjectOfType<APIManager>(/*includeInactive=*/true)) {
    // The search above includes inactive objects, so a manager that is merely switched off still
    // counts and no second session is started beside it.
    scene.CreateObject("APIManager")->AddComponent<APIManager>();
  }
  auto* ui = scene.CreateObject("UIManager")->AddComponent<UIManager>();
  scene.CreateObject("OrientationManager")->AddComponent<OrientationManager>();

  // Both screens share the lowest order, and just one of them starts enabled. The popups get an
  // enabled canvas of their own, so a message can appear whichever screen is showing; the popups
  // themselves start hidden.
  ui->loginCanvas = AddCanvas(scene, "loginCanvas", true, layout::kScreen);
  LayOutLogin(ui->loginCanvas->gameObject(), *ui);
  ui->userProfileCanvas = AddCanvas(scene, "userProfileCanvas", false, layout::kScreen);
  LayOutProfile(ui->userProfileCanvas->gameObject(), *ui);
  LayOutPopups(AddCanvas(scene, "popupCanvas", true, layout::kMessage)->gameObject(), *ui);
}

// Makes one row of the match list under parent and returns it; the widgets are added in the
// function passed to Instantiate. The row's texts start empty and are reached through the
// MatchDetails component on the row.
engine::GameObject* BuildMatchRow(engine::GameObject* parent) {
  return engine::Engine::Current()->Instantiate(
      parent, "MatchDetails", [](engine::GameObject& row) {
        // Must stay in step with the list: 1080 is the width of its content, and 210 the row
        // height its scrolling height is worked out from.
        row.rect.sizeDelta = {1080, 210};
        auto* details = row.AddComponent<MatchDetails>();
        // The outcome and the opponent on the first line, the money and the date under them.
        auto at = [&](const char* name, float x, float y, float width, engine::TextAnchor align) {
          engine::Text* text = layout::Label(&row, name, "");
          layout::Place(text, layout::Box(0, 0, x, y, width, 80));
          return layout::Style(text, engine::Text::kDefaultFontSize, align);
        };
        const auto left = engine::TextAnchor::MiddleLeft;
        const auto right = engine::TextAnchor::MiddleRight;
        details->winIndicatorText = at("winIndicatorText", layout::kMargin, 20, 300, left);
        details->vsIndicatorText = at("vsIndicatorText", 380, 20, 640, right);
        details->winAmountText = at("winAmountText", layout::kMargin, 110, 300, left);
        details->entryFeeText = at("entryFeeText", 380, 110, 300, left);
        details->playedOnText = at("playedOnText", 700, 110, 320, right);
        // Styles the date a second time for the smaller font. The alignment is passed again
        // because leaving it out would put the default one back.
        layout::Style(details->playedOnText.get(), layout::kSmallFontSize, right);
      });
}

}  // namespace fpsclient
