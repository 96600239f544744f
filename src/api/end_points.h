#pragma once
// The operator's API endpoints, appended to the base URL exactly as written (case matters).

#include <string_view>

namespace fpsclient {

struct EndPoints {
  static constexpr const char* USER_LOGIN = "login";
  static constexpr const char* USER_LOGOUT = "logout";
  static constexpr const char* WITHDRAW_PAYMENT = "withdrawPayment";
  static constexpr const char* FORGOT_PASSWORD = "forgotPassword";
  static constexpr const char* USER_REQUEST_OTP = "requestOTP";
  static constexpr const char* USER_VERIFY_OTP = "verifyOTP";
  static constexpr const char* USER_GAMES_PLAYED = "gamesPlayedByUserGameIdM";
  static constexpr const char* VERSION_CHECK = "gameVersionCheck";
  static constexpr const char* CAPTURE_PAYMENT = "capturePayment";
  static constexpr const char* REQUEST_SESSION = "requestSession";
  static constexpr const char* REQUEST_GAME_SESSION = "requestGameSession";
  static constexpr const char* STORE_GAME_SESSION = "storeGameSessionData";
  static constexpr const char* GAME_BET_ACTIVITY = "gamebetactivity";
  static constexpr const char* GAME_PLAY_ACTIVITY = "gameplayactivity";

  // The endpoints that move money or start a paid session: never sent twice (engine::Delivery).
  static constexpr bool MovesMoney(std::string_view endPoint) {
    return endPoint == WITHDRAW_PAYMENT || endPoint == REQUEST_GAME_SESSION ||
           endPoint == STORE_GAME_SESSION || endPoint == CAPTURE_PAYMENT;
  }
};

}  // namespace fpsclient
