/*
 * Plain data records for the client's API calls and their answers. Each struct is followed by an
 * FPS_RECORD line that names its members for the serializer, so the struct holds the values and
 * the line fixes the text form. Structs used as members stand before the record that holds them,
 * since C++ needs their full type there. No record checks its own values, so ranges and required
 * fields are up to the code that fills or reads it.
 */
#pragma once
// The operator's API messages: one request and one response record per endpoint. The member names
// and their order are the wire format (the engine's record serializer writes them in this order).
// A new record holds 0 in every number and the empty text in every text.

#include <string>
#include <vector>

#include "fpsclient/platform/engine/record_json.h"

namespace fpsclient {

// ---- log in: "login" ----
struct LoginRequest {
  // MaskSecrets hides a value only when its member is called exactly apiKey, password or OTP,
  // letter case included. A renamed member would stay readable in a text passed through ForLog.
  std::string apiKey;
  std::string phoneNumber;
  std::string password;
};
// The macro learns the members only from this list, so a field added to the struct must be added
// here too, at the place it has on the wire.
FPS_RECORD(LoginRequest, apiKey, phoneNumber, password)

struct LoginData {
  int userId = 0;
  std::string fullName;
  std::string phoneNumber;
  std::string email;
  int walletPoints = 0;
  std::string level;
  int gamesPlayed = 0;
};
FPS_RECORD(LoginData, userId, fullName, phoneNumber, email, walletPoints, level, gamesPlayed)

struct LoginResponse {
  // A new response already holds 0 here, so a 0 alone does not show that a reply was read.
  int status = 0;
  LoginData data;
};
FPS_RECORD(LoginResponse, status, data)

// ---- log out: "logout" ----
struct LogoutRequest {
  std::string apiKey;
  int userId = 0;
};
FPS_RECORD(LogoutRequest, apiKey, userId)

struct LogoutResponse {
  int status = 0;
};
FPS_RECORD(LogoutResponse, status)

// ---- withdrawal: "withdrawPayment" (amount in hundredths of a rupee) ----
struct WithdrawRequest {
  std::string apiKey;
  int userId = 0;
  std::string beneficiaryName;
  std::string bankName;
  std::string bankAccountNumber;
  std::string ifscCode;
  // 12.50 rupees is 1250. A 32-bit int ends at 2147483647, which is 21,474,836.47 rupees.
  int amount = 0;
};
FPS_RECORD(WithdrawRequest, apiKey, userId, beneficiaryName, bankName, bankAccountNumber, ifscCode,
           amount)

struct WithdrawResponse {
  int status = 0;
};
FPS_RECORD(WithdrawResponse, status)

// ---- password reset: "forgotPassword" ----
struct ForgotPasswordRequest {
  std::string apiKey;
  std::string email;
};
FPS_RECORD(ForgotPasswordRequest, apiKey, email)

struct ForgotPasswordResponse {
  int status = 0;
};
FPS_RECORD(ForgotPasswordResponse, status)

// ---- one-time code: "requestOTP" ----
struct RequestOTPRequest {
  std::string apiKey;
  std::string phoneNumber;
  std::string purpose;
};
FPS_RECORD(RequestOTPRequest, apiKey, phoneNumber, purpose)

struct RequestOTPResponse {
  int status = 0;
};
FPS_RECORD(RequestOTPResponse, status)

// ---- registration: "verifyOTP" ----
struct VerifyOTPRequestData {
  std::string fullName;
  std::string email;
  std::string password;
};
FPS_RECORD(VerifyOTPRequestData, fullName, email, password)

struct VerifyOTPRequest {
  std::string apiKey;
  std::string phoneNumber;
  std::string purpose;
  // Capitals matter beyond the wire: MaskSecrets compares letter case, so a member named "otp"
  // would not be masked.
  std::string OTP;
  // Nested, yet the log mask still reaches the password inside: "data" is no secret name, so the
  // scan walks on into the object and meets "password" there.
  VerifyOTPRequestData data;
};
FPS_RECORD(VerifyOTPRequest, apiKey, phoneNumber, purpose, OTP, data)

struct VerifyOTPData {
  int userId = 0;
  std::string fullName;
  std::string phoneNumber;
  std::string email;
  // Apart from this member, which sits between email and walletPoints, the record has the members
  // of LoginData in the same order.
  std::string password;
  int walletPoints = 0;
  std::string level;
  int gamesPlayed = 0;
};
FPS_RECORD(VerifyOTPData, userId, fullName, phoneNumber, email, password, walletPoints, level,
           gamesPlayed)

struct VerifyOTPResponse {
  int status = 0;
  VerifyOTPData data;
};
FPS_RECORD(VerifyOTPResponse, status, data)

// ---- match history: "gamesPlayedByUserGameIdM" ----
struct GamesPlayedByUserRequestBody {
  std::string apiKey;
  int userId = 0;
  int gameId = 0;
};
FPS_RECORD(GamesPlayedByUserRequestBody, apiKey, userId, gameId)

struct AllGamesData {
  std::string game;
  std::string opponentPlayer;
  int betAmount = 0;
  int winAmount = 0;
  int winStatus = 0;
  std::string gamePlayedOn;
};
FPS_RECORD(AllGamesData, game, opponentPlayer, betAmount, winAmount, winStatus, gamePlayedOn)

struct GamesPlayedByUserResponseBody {
  int status = 0;
  int test = 0;
  // A list, where the other responses with a data member hold a single record. It is empty in a
  // new response, so emptiness alone does not show that a reply was read.
  std::vector<AllGamesData> data;
};
FPS_RECORD(GamesPlayedByUserResponseBody, status, test, data)

// ---- version check: "gameVersionCheck" ----
struct VersionCheckRequest {
  std::string apiKey;
  std::string version;
  int gameId = 0;
};
FPS_RECORD(VersionCheckRequest, apiKey, version, gameId)

struct VersionCheckResponse {
  int status = 0;
  std::string gameURL;
};
FPS_RECORD(VersionCheckResponse, status, gameURL)

// ---- paid game session: "requestGameSession" ----
struct RequestGameSessionRequest {
  std::string apiKey;
  int userId = 0;
  int gameId = 0;
  int betAmount = 0;
};
FPS_RECORD(RequestGameSessionRequest, apiKey, userId, gameId, betAmount)

struct RequestGameSessionResponse {
  int status = 0;
  std::string sessionId;
};
FPS_RECORD(RequestGameSessionResponse, status, sessionId)

// ---- game bet activity: "gamebetactivity" (no apiKey) ----
struct GameBetActivityRequest {
  // The player is named by text here, not by the numeric userId that RequestGameSessionRequest
  // carries.
  std::string username;
  int gameId = 0;
  int gameBetPoints = 0;
};
FPS_RECORD(GameBetActivityRequest, username, gameId, gameBetPoints)

struct GameBetActivityResponse {
  int status = 0;
  std::string gameToken;
};
FPS_RECORD(GameBetActivityResponse, status, gameToken)

// ---- game play activity: "gameplayactivity" (no apiKey) ----
struct GamePlayActivityRequest {
  std::string username;
  // Same name and type as the gameToken of GameBetActivityResponse, so a value from there fits
  // without conversion.
  std::string gameToken;
  int gameId = 0;
  int gameWinStatus = 0;
};
FPS_RECORD(GamePlayActivityRequest, username, gameToken, gameId, gameWinStatus)

struct GamePlayActivityData {
  int walletPoints = 0;
};
FPS_RECORD(GamePlayActivityData, walletPoints)

struct GamePlayActivityResponse {
  int status = 0;
  GamePlayActivityData data;
};
FPS_RECORD(GamePlayActivityResponse, status, data)

// ---- records no operation of the client sends ----
struct RazorPayCapturePaymentRequest {
  std::string apiKey;
  std::string paymentId;
  int amount = 0;
  int amountGST = 0;
  int userId = 0;
};
FPS_RECORD(RazorPayCapturePaymentRequest, apiKey, paymentId, amount, amountGST, userId)

struct RazorPayCapturePaymentResponse {
  int status = 0;
  int walletPoints = 0;
};
FPS_RECORD(RazorPayCapturePaymentResponse, status, walletPoints)

struct PlayerGameDetails {
  int hasCrashed = 0;
  // The one number in these messages that is not an int, so it can hold a fraction such as 92.75.
  double finishTime = 0;
  int hasFinished = 0;
};
FPS_RECORD(PlayerGameDetails, hasCrashed, finishTime, hasFinished)

struct StoreGameSessionDataRequestBody {
  std::string apiKey;
  std::string sessionId;
  int userId = 0;
  int gameId = 0;
  PlayerGameDetails data;
};
FPS_RECORD(StoreGameSessionDataRequestBody, apiKey, sessionId, userId, gameId, data)

struct StoreGameSessionDataResponseBody {
  int status = 0;
  int winStatus = 0;
};
FPS_RECORD(StoreGameSessionDataResponseBody, status, winStatus)

}  // namespace fpsclient
