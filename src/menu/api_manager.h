#pragma once
// APIManager: the session with the operator's API. Each builder fills one request record and
// sends it through APIController; its handler, called back in a later frame, updates the session
// values and the main-menu screen (UIManager). Builders and handlers run on the engine's thread.
//
// A failed delivery (the transport's `false`, or `true` without a record) never leaves the
// player behind a loading popup: the handler hides it and shows the transport's failure text,
// except for the version check, which only hides it. The object survives scene loads, so a
// signed-in player stays signed in when the main menu comes back.

#include <optional>
#include <string>

#include "fpsclient/api/json.h"
#include "fpsclient/api/messages.h"
#include "fpsclient/api/singleton.h"

namespace fpsclient {

class APIManager : public Singleton<APIManager> {
 public:
  using Json = ::fpsclient::Json;

  // The session of the signed-in user; kept after a logout until the next login.
  int userId = 0;
  std::string fullName;
  std::string phoneNumber;
  std::string email;
  int walletPoints = 0;
  std::string level;
  int gamesPlayed = 0;
  bool isUserLoggedIn = false;
  std::string sessionId;
  int isPlayerOne = 0;

  // Request builders.
  void LoginRequest(std::string m_Username, std::string m_Password);
  void LogoutRequest();
  void WithdrawRequest(std::string beneficiaryName, std::string bankName,
                       std::string bankAccountNumber, std::string ifscCode, int amount);
  void ForgotPasswordRequest(std::string mail);
  void RequestOTPRequest(std::string m_Username, std::string m_Password, std::string m_FullName,
                         std::string m_EmailID);
  void VerifyOTPRequest(std::string m_Username, std::string m_Password, std::string m_FullName,
                        std::string m_EmailID, std::string m_OTP);
  void GamesPlayedByUserRequestBody();
  void VersionCheckRequest();
  void GameBetActivityRequest(std::string m_Username, int m_GameBetPoints);
  void GamePlayActivityRequest(std::string m_Username, std::string m_GameToken,
                               int m_GameWinStatus);

  // Response handlers.
  void LoginResponse(bool status, std::optional<::fpsclient::LoginResponse> response,
                     std::string message);
  void LogoutResponse(bool status, std::optional<::fpsclient::LogoutResponse> response,
                      std::string message);
  void WithdrawResponse(bool status, std::optional<::fpsclient::WithdrawResponse> response,
                        std::string message);
  void ForgotPasswordResponse(bool status,
                              std::optional<::fpsclient::ForgotPasswordResponse> response,
                              std::string message);
  void RequestOTPResponse(bool status, std::optional<::fpsclient::RequestOTPResponse> response,
                          std::string message);
  void VerifyOTPResponse(bool status, std::optional<::fpsclient::VerifyOTPResponse> response,
                         std::string message);
  void GamesPlayedByUserResponse(bool status, std::optional<GamesPlayedByUserResponseBody> response,
                                 std::string message);
  void VersionCheckResponse(bool status, std::optional<::fpsclient::VersionCheckResponse> response,
                            std::string message);
  void GameBetActivityResponse(bool status,
                               std::optional<::fpsclient::GameBetActivityResponse> response,
                               std::string message);
  void GamePlayActivityResponse(bool status,
                                std::optional<::fpsclient::GamePlayActivityResponse> response,
                                std::string message);

 protected:
  void Awake() override;

 private:
  int m_GameId = 3;
};

}  // namespace fpsclient
