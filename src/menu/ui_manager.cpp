/*
 * Turns button presses on the menu screen into requests and puts the outcome into its widgets.
 * Awake settles the first view; after that the sign-in, sign-up, password and withdrawal handlers
 * refuse blank input with a message before they ask the APIManager singleton to send anything.
 * Account data such as the balance stays in that singleton and is read at each use. Play takes a
 * path of its own: LoadGame chooses the tutorial or a paid match, RequestGameSessionRequest sends
 * through APIController, and RequestGameSessionResponse stores the session before the next scene
 * loads.
 */
#include "fpsclient/menu/ui_manager.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "fpsclient/api/api_controller.h"
#include "fpsclient/api/end_points.h"
#include "fpsclient/api/log_mask.h"
#include "fpsclient/menu/api_manager.h"
#include "fpsclient/menu/tutorial_sequence.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/engine/trim.h"
#include "fpsclient/platform/engine/weak_call.h"

namespace fpsclient {

namespace {

// Trims for the test only; the handlers then send what TextOf gives, not the trimmed text.
bool Blank(const engine::Ref<engine::InputField>& field) {
  return Trim(TextOf(field)).empty();
}

// A whole number of rupees as typed: digits with an optional sign, white space around them
// allowed. Values too large for 64 bits read as the largest one, which no balance reaches.
std::optional<std::int64_t> ParseRupees(const std::string& typed) {
  std::string text = Trim(typed);
  // from_chars reads a leading minus but not a plus, so one plus is dropped first: "+50" is parsed
  // as "50".
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that cannot belong to the number, so "12.5" ends at the
  // dot and is refused. This test precedes the range test because an overlong number with other
  // text after it must be refused, not clamped.
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves `value` untouched when the number is out of range, so the sign is taken
    // from the text.
    return text.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                               : std::numeric_limits<std::int64_t>::max();
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// Only web pages go to the browser: an address from the network must not open anything else.
bool IsWebAddress(const std::string& url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

}  // namespace

void UIManager::Awake() {
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  APIManager* api = APIManager::Instance();
  if (api) api->VersionCheckRequest();
  if (api && api->isUserLoggedIn) {
    LoadUserProfileData();
    api->GamesPlayedByUserRequestBody();
  }
  // A popup that the calls above raised before returning is hidden here too; one raised by a later
  // reply stays.
  if (loginErrorPopup) loginErrorPopup->SetActive(false);
  if (loadingPopup) loadingPopup->SetActive(false);
}

// ---- common steps --------------------------------------------------------------------------

void UIManager::ShowLoading(bool visible) {
  if (loadingPopup) loadingPopup->SetActive(visible);
}

// One popup serves all messages of this screen, not just login errors, so a new text replaces the
// one showing.
void UIManager::ShowMessage(const std::string& text) {
  if (loginErrorPopup) loginErrorPopup->SetActive(true);
  if (loginPromptText) loginPromptText->text = text;
}

void UIManager::Clear(const engine::Ref<engine::InputField>& field) {
  if (field) field->text.clear();
}

// ---- signed out ----------------------------------------------------------------------------

void UIManager::OnLoginButtonClick() {
  if (Blank(usernamePotrait) || Blank(passwordPotrait)) {
    ShowMessage("Username/Password cannot be blank");
    return;
  }
  // Raised before the request goes out, so that whatever handles the outcome can hide it
  // afterwards, even from within the call.
  ShowLoading(true);
  if (APIManager* api = APIManager::Instance()) {
    api->LoginRequest(TextOf(usernamePotrait), TextOf(passwordPotrait));
  }
}

void UIManager::OnSignUpButtonClick() {
  if (Blank(phoneNumberText) || Blank(passwordText) || Blank(fullNameText) || Blank(emailIdText)) {
    ShowMessage("Please fill all details");
    return;
  }
  if (APIManager* api = APIManager::Instance()) {
    api->RequestOTPRequest(TextOf(phoneNumberText), TextOf(passwordText), TextOf(fullNameText),
                           TextOf(emailIdText));
  }
}

// The registration details are read again from the sign-up fields, so those must keep their text
// until the code has been sent for checking.
void UIManager::VerifyOTPButton() {
  if (APIManager* api = APIManager::Instance()) {
    api->VerifyOTPRequest(TextOf(phoneNumberText), TextOf(passwordText), TextOf(fullNameText),
                          TextOf(emailIdText), TextOf(OTPText));
  }
}

void UIManager::ForgotPassword() {
  if (Blank(ForgotPasswordMailText)) {
    ShowMessage("Please enter your email");
    return;
  }
  if (APIManager* api = APIManager::Instance())
    api->ForgotPasswordRequest(TextOf(ForgotPasswordMailText));
}

void UIManager::ShowRegisterPanel() {
  if (loginPanel) loginPanel->SetActive(false);
  if (registerPanel) registerPanel->SetActive(true);
}

// Closes both registration panels, so it serves as the way back from either step.
void UIManager::ShowLoginPanel() {
  if (registerPanel) registerPanel->SetActive(false);
  if (verifyOTPPanel) verifyOTPPanel->SetActive(false);
  if (loginPanel) loginPanel->SetActive(true);
}

void UIManager::ShowForgotPasswordPopup() {
  if (forgotPasswordPopup) forgotPasswordPopup->SetActive(true);
}

void UIManager::CloseForgotPasswordPopup() {
  if (forgotPasswordPopup) forgotPasswordPopup->SetActive(false);
}

void UIManager::CloseLoginErrorPopup() {
  if (loginErrorPopup) loginErrorPopup->SetActive(false);
}

void UIManager::CloseVerifyOTPPanel() {
  if (verifyOTPPanel) verifyOTPPanel->SetActive(false);
}

// ---- signed in -----------------------------------------------------------------------------

void UIManager::OnLogoutButtonClick() {
  if (loginErrorPopup) loginErrorPopup->SetActive(true);
  if (APIManager* api = APIManager::Instance()) api->LogoutRequest();
}

// The canvases switch before APIManager is looked up, so without one the profile still appears,
// with its texts as they were.
void UIManager::LoadUserProfileData() {
  if (loginCanvas) loginCanvas->enabled = false;
  if (userProfileCanvas) userProfileCanvas->enabled = true;
  APIManager* api = APIManager::Instance();
  if (!api) return;
  if (profile_fullNameText) profile_fullNameText->text = api->fullName;
  UpdateUserBalance();
  if (profile_levelText) profile_levelText->text = "Level\n" + api->level;
  if (profile_gamesPlayedText) {
    profile_gamesPlayedText->text = "Games Played\n" + std::to_string(api->gamesPlayed);
  }
}

// Kept apart from the full profile so that a changed balance can be redrawn without switching
// canvases.
void UIManager::UpdateUserBalance() {
  APIManager* api = APIManager::Instance();
  if (api && profile_balanceText) {
    profile_balanceText->text = "Balance\nRs. " + std::to_string(api->walletPoints);
  }
}

void UIManager::Withdraw() {
  APIManager* api = APIManager::Instance();
  if (!api) return;
  if (Blank(amountText)) {
    ShowMessage("Please enter an amount");
    return;
  }
  // A negative or fractional amount would otherwise pass the balance check and be sent.
  const std::optional<std::int64_t> rupees = ParseRupees(TextOf(amountText));
  if (!rupees || *rupees <= 0) {
    ShowMessage("Please enter a valid amount in whole rupees");
    return;
  }
  // An entry beyond 64 bits was clamped to the largest value and stops here. With a balance of
  // 500, "600" is refused and "500" goes on.
  if (*rupees > api->walletPoints) {
    ShowMessage("Not enough amount to withdraw");
    return;
  }
  if (Blank(beneficiaryNameText) || Blank(bankNameText) || Blank(bankAccountNumberText) ||
      Blank(ifscCodeText) || Blank(amountText)) {
    ShowMessage("Please fill all details");
    return;
  }
  // The amount travels in hundredths of a rupee, a 32-bit number on the wire.
  if (*rupees > std::numeric_limits<std::int32_t>::max() / 100) {
    ShowMessage("Amount is too large to withdraw at once");
    return;
  }
  // The product is formed in 64 bits and fits an int thanks to the check above: 21474836 rupees
  // become 2147483600, under the limit of 2147483647, while 21474837 would exceed it.
  api->WithdrawRequest(TextOf(beneficiaryNameText), TextOf(bankNameText),
                       TextOf(bankAccountNumberText), TextOf(ifscCodeText),
                       static_cast<int>(*rupees * 100));
}

void UIManager::LoadGame() {
  engine::Engine& engine = *engine::Engine::Current();
  // TutorialSequence stores 1 under this key when it finishes; the default 0 stands for a tutorial
  // not yet completed. Testing this first lets a player with no balance enter the tutorial.
  if (engine.settings().GetInt(TutorialSequence::kSettingKey, 0) == 0) {
    ShowLoading(true);
    RequestToLoadNextScene("TutorialMode");
    return;
  }
  APIManager* api = APIManager::Instance();
  // A balance equal to the fee is enough: 20 passes, 19 does not. The message below spells the
  // amount out, so it must change together with kEntryFee.
  if (!api || api->walletPoints < kEntryFee) {
    ShowLoading(false);
    ShowMessage("Deposit Rs. 20 or more to play");
    return;
  }
  ShowLoading(true);
  engine::Debug::LogWarning("Loading multiplayer mode");
  RequestGameSessionRequest();
}

// Starts the load and leaves the popups alone; both callers here raise the loading popup first.
void UIManager::RequestToLoadNextScene(std::string nextLevelLoad) {
  engine::Debug::LogWarning("Loading next scene: " + nextLevelLoad);
  engine::Engine::Current()->LoadSceneAsync(nextLevelLoad);
}

void UIManager::RequestGameSessionRequest() {
  ShowLoading(true);
  APIController* controller = APIController::Instance();
  APIManager* api = APIManager::Instance();
  if (!controller || !api) {
    engine::Debug::LogError("requestGameSession not sent: no APIController or APIManager");
    return;
  }
  ::fpsclient::RequestGameSessionRequest request;
  request.apiKey = controller->apiKey;
  request.userId = api->userId;
  request.gameId = kGameId;
  // The same constant LoadGame compares the balance with, passed on without the factor of 100 that
  // Withdraw applies.
  request.betAmount = kEntryFee;
  // The leading :: selects the message types, since inside the class the bare names mean the
  // methods.
  controller->SendRequest<::fpsclient::RequestGameSessionRequest,
                          ::fpsclient::RequestGameSessionResponse>(
      std::move(request), engine::WeakCall(this, &UIManager::RequestGameSessionResponse),
      EndPoints::REQUEST_GAME_SESSION);
}

void UIManager::RequestGameSessionResponse(
    bool status, std::optional<::fpsclient::RequestGameSessionResponse> response,
    std::string message) {
  if (!status || !response) {
    // Nothing was granted: let the player off the loading popup LoadGame showed.
    ShowLoading(false);
    // The player sees a fixed text here; the received message is not displayed.
    ShowMessage(APIController::kServerProblem);
    return;
  }
  // Both 1 and 2 grant a session, and the number is also handed to isPlayerOne below, so the two
  // must not be folded into one success value.
  if (response->status != 1 && response->status != 2) {
    engine::Debug::Log("Some error: " + ForLog(message));
    return;
  }
  engine::Debug::Log(ForLog(message));
  ShowLoading(true);
  if (APIManager* api = APIManager::Instance()) {
    // Stored before the load is requested, so the next scene can find the session in APIManager.
    api->isPlayerOne = response->status;
    api->sessionId = response->sessionId;
  }
  // The paid match goes on where an accepted bet leads, under the loading popup until that
  // scene replaces this one, so Play cannot be tapped again meanwhile.
  RequestToLoadNextScene("TrainSelectionPage");
}

// ---- outside the game ----------------------------------------------------------------------

void UIManager::NewVersionOpen() {
  // An empty address fails this test as well, so a tap before one has been set only logs a
  // warning.
  if (!IsWebAddress(newversionURL)) {
    engine::Debug::LogWarning("Not opening the new version's address: it is not a web address");
    return;
  }
  engine::Engine::Current()->application().OpenURL(newversionURL);
}

void UIManager::OpenWebSite() {
  engine::Engine& engine = *engine::Engine::Current();
  engine.application().OpenURL(engine.deployment().webSiteURL);
}

void UIManager::SendMail() {
  engine::Engine& engine = *engine::Engine::Current();
  // The mailto: scheme asks the platform for a mail program instead of a web page.
  engine.application().OpenURL("mailto:" + engine.deployment().supportEmail);
}

void UIManager::QuitApp() {
  engine::Engine::Current()->application().Quit();
}

}  // namespace fpsclient
