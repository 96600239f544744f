/*
 * Turns menu actions into API requests, and their answers into session values and screen updates.
 * A builder moves its arguments into a record and hands it to Send with the handler that takes the
 * answer. Most handlers first go through Delivered, which deals with failed deliveries, and then
 * branch on the record's own status, where 1 means success. The userId stored by a login feeds the
 * logout, withdrawal and match-history requests, so those depend on a login having been answered.
 * Handlers that touch the screen look it up when they run and carry on without it if there is
 * none.
 */
#include "fpsclient/menu/api_manager.h"

#include "fpsclient/api/api_controller.h"
#include "fpsclient/api/end_points.h"
#include "fpsclient/api/log_mask.h"
#include "fpsclient/menu/match_details.h"
#include "fpsclient/menu/ui_manager.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/trim.h"
#include "fpsclient/platform/engine/weak_call.h"

namespace fpsclient {

namespace {

// Height reserved for one match row; GamesPlayedByUserResponse multiplies it by the number of
// entries to size the list.
constexpr float kMatchRowHeight = 210;

void SetVisible(const engine::Ref<engine::GameObject>& object, bool visible) {
  if (object) object->SetActive(visible);
}

// Both types are deduced, Request from the record and Response from the handler's signature, so
// the choice of handler decides which record type the answer arrives as.
template <class Request, class Response>
void Send(Request request, const char* endPoint,
          void (APIManager::*handler)(bool, std::optional<Response>, std::string),
          APIManager* manager) {
  APIController* controller = APIController::Instance();
  if (!controller) {
    engine::Debug::LogError(std::string(endPoint) + " not sent: no APIController in the scene");
    return;
  }
  // The handler is bound through WeakCall rather than called here, since the answer arrives after
  // this function has returned.
  controller->SendRequest<Request, Response>(std::move(request), engine::WeakCall(manager, handler),
                                             endPoint);
}

// Read from the controller for each request instead of being stored here. Without a controller the
// result is empty, but Send then sends nothing anyway.
std::string ApiKey() {
  APIController* controller = APIController::Instance();
  return controller ? controller->apiKey : std::string();
}

// A delivery that brought no record: let the player go on, with the transport's reason when it
// gave one. True when the handler has a record to work on.
template <class Record>
bool Delivered(bool status, const std::optional<Record>& response, UIManager* ui) {
  // A good status alone is not enough: an answer without a record counts as a failure too. Callers
  // may therefore dereference the response once this returns true.
  if (status && response) return true;
  if (ui) {
    ui->ShowLoading(false);
    ui->ShowMessage(APIController::kServerProblem);
  }
  return false;
}

}  // namespace

void APIManager::Awake() {
  engine::Engine::Current()->DontDestroyOnLoad(gameObject());
}

// ---- builders ------------------------------------------------------------------------------

void APIManager::LoginRequest(std::string m_Username, std::string m_Password) {
  ::fpsclient::LoginRequest request;
  // The record's type is written with its namespace because inside the class the bare name finds
  // this method instead. The phone number serves as the user name.
  request.apiKey = ApiKey();
  request.phoneNumber = std::move(m_Username);
  request.password = std::move(m_Password);
  Send(std::move(request), EndPoints::USER_LOGIN, &APIManager::LoginResponse, this);
}

void APIManager::LogoutRequest() {
  // The loading popup goes up before sending, and LogoutResponse takes it down whether or not the
  // logout succeeded.
  if (UIManager* ui = UIManager::Instance()) ui->ShowLoading(true);
  ::fpsclient::LogoutRequest request;
  request.apiKey = ApiKey();
  request.userId = userId;
  Send(std::move(request), EndPoints::USER_LOGOUT, &APIManager::LogoutResponse, this);
}

// Does not raise the loading popup itself, although WithdrawResponse hides it on each of its
// outcomes.
void APIManager::WithdrawRequest(std::string beneficiaryName, std::string bankName,
                                 std::string bankAccountNumber, std::string ifscCode, int amount) {
  ::fpsclient::WithdrawRequest request;
  request.apiKey = ApiKey();
  request.userId = userId;
  request.beneficiaryName = std::move(beneficiaryName);
  request.bankName = std::move(bankName);
  request.bankAccountNumber = std::move(bankAccountNumber);
  request.ifscCode = std::move(ifscCode);
  request.amount = amount;
  Send(std::move(request), EndPoints::WITHDRAW_PAYMENT, &APIManager::WithdrawResponse, this);
}

void APIManager::ForgotPasswordRequest(std::string mail) {
  if (UIManager* ui = UIManager::Instance()) ui->ShowLoading(true);
  ::fpsclient::ForgotPasswordRequest request;
  request.apiKey = ApiKey();
  request.email = std::move(mail);
  Send(std::move(request), EndPoints::FORGOT_PASSWORD, &APIManager::ForgotPasswordResponse, this);
}

void APIManager::RequestOTPRequest(std::string m_Username, std::string /*m_Password*/,
                                   std::string /*m_FullName*/, std::string /*m_EmailID*/) {
  // Only the phone number goes with the code request; the rest follows with the code.
  if (UIManager* ui = UIManager::Instance()) ui->ShowLoading(true);
  ::fpsclient::RequestOTPRequest request;
  request.apiKey = ApiKey();
  request.phoneNumber = std::move(m_Username);
  // VerifyOTPRequest sends the same purpose with the code, so the two steps of a registration must
  // be changed together.
  request.purpose = "register";
  Send(std::move(request), EndPoints::USER_REQUEST_OTP, &APIManager::RequestOTPResponse, this);
}

// Second step of a registration. The phone number and code sit at the top of the record, the
// account details in its nested data. RequestOTPRequest sent none of those details, so the caller
// must supply them again here.
void APIManager::VerifyOTPRequest(std::string m_Username, std::string m_Password,
                                  std::string m_FullName, std::string m_EmailID,
                                  std::string m_OTP) {
  if (UIManager* ui = UIManager::Instance()) ui->ShowLoading(true);
  ::fpsclient::VerifyOTPRequest request;
  request.apiKey = ApiKey();
  request.phoneNumber = std::move(m_Username);
  request.purpose = "register";
  request.OTP = std::move(m_OTP);
  request.data.fullName = std::move(m_FullName);
  request.data.email = std::move(m_EmailID);
  request.data.password = std::move(m_Password);
  Send(std::move(request), EndPoints::USER_VERIFY_OTP, &APIManager::VerifyOTPResponse, this);
}

// LoginResponse calls this once the new userId is stored, which makes the match list load right
// after signing in.
void APIManager::GamesPlayedByUserRequestBody() {
  ::fpsclient::GamesPlayedByUserRequestBody request;
  request.apiKey = ApiKey();
  request.userId = userId;
  request.gameId = 3;
  Send(std::move(request), EndPoints::USER_GAMES_PLAYED, &APIManager::GamesPlayedByUserResponse,
       this);
}

void APIManager::VersionCheckRequest() {
  if (UIManager* ui = UIManager::Instance()) ui->ShowLoading(true);
  ::fpsclient::VersionCheckRequest request;
  request.apiKey = ApiKey();
  // The version travels as text. The status in the answer tells VersionCheckResponse whether to
  // open the new-version popup.
  request.version = "5";
  request.gameId = 3;
  Send(std::move(request), EndPoints::VERSION_CHECK, &APIManager::VersionCheckResponse, this);
}

// Names the player by the given user name, not by the session's userId. A status of 1 in the
// answer makes GameBetActivityResponse load the next scene.
void APIManager::GameBetActivityRequest(std::string m_Username, int m_GameBetPoints) {
  ::fpsclient::GameBetActivityRequest request;
  request.username = std::move(m_Username);
  request.gameId = m_GameId;
  request.gameBetPoints = m_GameBetPoints;
  Send(std::move(request), EndPoints::GAME_BET_ACTIVITY, &APIManager::GameBetActivityResponse,
       this);
}

void APIManager::GamePlayActivityRequest(std::string m_Username, std::string m_GameToken,
                                         int m_GameWinStatus) {
  ::fpsclient::GamePlayActivityRequest request;
  request.username = std::move(m_Username);
  request.gameToken = std::move(m_GameToken);
  request.gameId = m_GameId;
  request.gameWinStatus = m_GameWinStatus;
  Send(std::move(request), EndPoints::GAME_PLAY_ACTIVITY, &APIManager::GamePlayActivityResponse,
       this);
}

// ---- handlers ------------------------------------------------------------------------------

void APIManager::LoginResponse(bool status, std::optional<::fpsclient::LoginResponse> response,
                               std::string /*message*/) {
  UIManager* ui = UIManager::Instance();
  if (!Delivered(status, response, ui)) return;
  // The delivery worked but the login was refused: the session values stay as they were, and the
  // typed name and password remain for another try.
  if (response->status != 1) {
    if (ui) {
      ui->ShowLoading(false);
      ui->ShowMessage("Username/Password incorrect");
    }
    return;
  }
  if (ui) {
    UIManager::Clear(ui->usernamePotrait);
    UIManager::Clear(ui->passwordPotrait);
  }
  // The session is taken over even when no screen exists; only the screen updates are skipped
  // then.
  isUserLoggedIn = true;
  if (ui) ui->ShowLoading(false);
  engine::Debug::Log("Login successful");

  const LoginData& data = response->data;
  fullName = data.fullName;
  phoneNumber = data.phoneNumber;
  email = data.email;
  walletPoints = data.walletPoints;
  level = data.level;
  gamesPlayed = data.gamesPlayed;
  // Must be stored before GamesPlayedByUserRequestBody runs below, because that request sends it.
  userId = data.userId;

  if (ui) ui->LoadUserProfileData();
  GamesPlayedByUserRequestBody();
}

// Skips Delivered because no record is needed: the delivery status alone decides, and on failure
// the message passed in is shown instead of the general server text.
void APIManager::LogoutResponse(bool status,
                                std::optional<::fpsclient::LogoutResponse> /*response*/,
                                std::string message) {
  UIManager* ui = UIManager::Instance();
  if (ui) ui->ShowLoading(false);
  if (!status) {
    // Still signed in: say why, over the popup the logout button opened.
    if (ui) ui->ShowMessage(message);
    return;
  }
  isUserLoggedIn = false;
  if (!ui) return;
  // The next player to sign in on this phone must not see this one's matches or bank details.
  if (engine::GameObject* rows = ui->matchDetailsParent.get()) {
    for (auto& row : rows->children())
      engine::Engine::Current()->Destroy(row.get());
    // The height was set by hand in GamesPlayedByUserResponse, so it is reset by hand here;
    // otherwise the empty list would keep the size of the old one.
    rows->rect.sizeDelta.y = 0;
  }
  for (auto* field : {&ui->beneficiaryNameText, &ui->bankNameText, &ui->bankAccountNumberText,
                      &ui->ifscCodeText, &ui->amountText}) {
    UIManager::Clear(*field);
  }
  if (ui->loginCanvas) ui->loginCanvas->enabled = true;
  if (ui->userProfileCanvas) ui->userProfileCanvas->enabled = false;
  SetVisible(ui->loginErrorPopup, false);
}

void APIManager::WithdrawResponse(bool status,
                                  std::optional<::fpsclient::WithdrawResponse> response,
                                  std::string /*message*/) {
  UIManager* ui = UIManager::Instance();
  // Delivered accepts a null screen, so it can run before the check on ui. All that follows is
  // screen work, so nothing remains to be done without one.
  if (!Delivered(status, response, ui) || !ui) return;
  if (response->status == 1) {
    UIManager::Clear(ui->beneficiaryNameText);
    UIManager::Clear(ui->bankNameText);
    UIManager::Clear(ui->bankAccountNumberText);
    UIManager::Clear(ui->ifscCodeText);
    UIManager::Clear(ui->amountText);
    ui->ShowLoading(false);
    ui->ShowMessage("Withdraw request placed");
  } else {
    // The bank details stay in the form, so the player can try again without retyping them.
    ui->ShowLoading(false);
    ui->ShowMessage("Oops! Something went wrong.");
  }
}

void APIManager::ForgotPasswordResponse(bool status,
                                        std::optional<::fpsclient::ForgotPasswordResponse> response,
                                        std::string /*message*/) {
  UIManager* ui = UIManager::Instance();
  if (!Delivered(status, response, ui) || !ui) return;
  ui->ShowLoading(false);
  UIManager::Clear(ui->ForgotPasswordMailText);
  switch (response->status) {
    case 1:
      ui->ShowMessage("Check your email for reset link");
      break;
    case 2:
      ui->ShowMessage("Email ID does not exist in our records");
      break;
    case 0:
      ui->ShowMessage("Something went wrong");
      break;
    // With a status not listed above, the popup is hidden and the mail field cleared, but no
    // message appears.
    default:
      break;
  }
}

void APIManager::RequestOTPResponse(bool status,
                                    std::optional<::fpsclient::RequestOTPResponse> response,
                                    std::string message) {
  UIManager* ui = UIManager::Instance();
  if (!Delivered(status, response, ui)) return;
  if (response->status == 1) {
    if (ui) ui->ShowLoading(false);
    engine::Debug::Log(ForLog(message));
    // The registration fields stay filled at this point: their values are still to go out with the
    // code, and VerifyOTPResponse clears them after success.
    if (ui) SetVisible(ui->verifyOTPPanel, true);
  } else {
    engine::Debug::Log(ForLog(message));
    if (ui) {
      ui->ShowLoading(false);
      ui->ShowMessage("Something went wrong");
    }
  }
}

void APIManager::VerifyOTPResponse(bool status,
                                   std::optional<::fpsclient::VerifyOTPResponse> response,
                                   std::string message) {
  UIManager* ui = UIManager::Instance();
  if (!Delivered(status, response, ui)) return;
  if (ui) ui->ShowLoading(false);
  // The "True" is the delivery's status, not the record's. It is logged before the record is
  // examined, so a refused code produces the same line.
  engine::Debug::Log("Status: True, Message: " + ForLog(message));
  if (!ui) return;
  // On a refusal the verify panel and all typed fields stay as they are, so the player can correct
  // the code and send it again.
  if (response->status != 1) {
    ui->ShowMessage("Something went wrong");
    return;
  }
  UIManager::Clear(ui->phoneNumberText);
  UIManager::Clear(ui->passwordText);
  UIManager::Clear(ui->fullNameText);
  UIManager::Clear(ui->emailIdText);
  ui->ShowMessage("User successfully registered. Please login");
  SetVisible(ui->registerPanel, false);
  SetVisible(ui->loginPanel, true);
  // The code is used up: the verify step closes with the registration, so it does not cover the
  // login panel.
  UIManager::Clear(ui->OTPText);
  SetVisible(ui->verifyOTPPanel, false);
}

void APIManager::GamesPlayedByUserResponse(bool status,
                                           std::optional<GamesPlayedByUserResponseBody> response,
                                           std::string /*message*/) {
  UIManager* ui = UIManager::Instance();
  if (!Delivered(status, response, ui) || !ui) return;
  ui->ShowLoading(false);
  if (response->status != 1) {
    ui->ShowMessage("Unable to fetch user games");
    return;
  }
  engine::Debug::Log("Match history entries: " + std::to_string(response->data.size()));
  engine::GameObject* parent = ui->matchDetailsParent.get();
  // Tested before any row is destroyed, so a missing row prefab leaves the earlier list standing.
  if (!parent || !ui->matchDetailsPrefab) return;

  // The answer is the whole list: rows of an earlier answer go before the new ones come.
  for (auto& old : parent->children())
    engine::Engine::Current()->Destroy(old.get());
  for (const AllGamesData& game : response->data) {
    engine::GameObject* row = ui->matchDetailsPrefab(parent);
    // Scale and active state are set explicitly, so the row does not depend on how the prefab was
    // left.
    row->transform.localScale = {1, 1, 1};
    row->SetActive(true);
    auto* details = row->GetComponent<MatchDetails>();
    // A row without MatchDetails stays in the list unfilled and still counts towards the height
    // below.
    if (!details) continue;
    // An opponent name that is empty or only blanks marks a game still waiting for its second
    // player, so winStatus is not consulted for it.
    if (Trim(game.opponentPlayer).empty()) {
      SetText(details->winIndicatorText, "Waiting for session");
      SetText(details->winAmountText, "");
    } else {
      // Any winStatus other than 1 reads as a loss. A status of 1 with a winAmount of 50 shows
      // "Won" and "Rs. 50"; a status of 0 shows "Lost" and no amount.
      const bool won = game.winStatus == 1;
      SetText(details->winIndicatorText, won ? "Won" : "Lost");
      SetText(details->winAmountText, won ? "Rs. " + std::to_string(game.winAmount) : "");
    }
    SetText(details->vsIndicatorText, "vs " + game.opponentPlayer);
    SetText(details->entryFeeText, "Entry fee: Rs. " + std::to_string(game.betAmount));
    SetText(details->playedOnText, "Date played: " + game.gamePlayedOn);
  }
  // Computed from the answer rather than from the parent's children, so it does not matter when
  // the destroyed rows actually leave. Four entries give 840, an empty history gives 0.
  parent->rect.sizeDelta.y = static_cast<float>(response->data.size()) * kMatchRowHeight;
}

// Tests the delivery itself instead of calling Delivered, which would put a failure message in
// front of the player.
void APIManager::VersionCheckResponse(bool status,
                                      std::optional<::fpsclient::VersionCheckResponse> response,
                                      std::string /*message*/) {
  UIManager* ui = UIManager::Instance();
  if (!status || !response) {
    // The check runs behind the screen; a failed one must not stop the player.
    engine::Debug::LogWarning("Version check failed");
    if (ui) ui->ShowLoading(false);
    return;
  }
  if (!ui) return;
  if (response->status == 1) {
    ui->ShowLoading(false);
    return;
  }
  // Any status other than 1 is treated as a newer version being available. The address is stored
  // before the popup opens, so it is in place when the player acts on it. The loading popup is
  // shown along with it, and this handler does not take it down.
  ui->newversionURL = response->gameURL;
  ui->ShowLoading(true);
  SetVisible(ui->newVersionPopup, true);
}

void APIManager::GameBetActivityResponse(
    bool status, std::optional<::fpsclient::GameBetActivityResponse> response,
    std::string /*message*/) {
  // A failed delivery and a refused bet end alike: no message, and the current scene stays.
  if (!status || !response || response->status != 1) return;
  engine::Engine::Current()->LoadSceneAsync(std::string("TrainSelectionPage"));
}

// Empty, so the answer changes neither session nor screen. Send still needs the handler, because
// its signature supplies the response type.
void APIManager::GamePlayActivityResponse(
    bool /*status*/, std::optional<::fpsclient::GamePlayActivityResponse> /*response*/,
    std::string /*message*/) {}

}  // namespace fpsclient
