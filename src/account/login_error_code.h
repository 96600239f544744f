#pragma once
// The error codes of a refused account request and the messages the login screen shows for them.

#include <optional>
#include <string>
#include <string_view>

enum class LoginErrorCode {
  UserNotExist = 1,
  PasswordIncorrect = 2,
  UserAlreadyRegister = 3,
  InvalidEmail = 4,
  EmailExist = 5,
  EmailNotSend = 6,
  NotActive = 7,
  UserNotFound = 8,
  UserAndEmailNotFound = 9,
  NoUserInRanking = 10,
};

// The number a refusal reads as (a decimal 32-bit integer, surrounding white space and a leading
// sign allowed); nullopt when it is not a number.
std::optional<int> ReadLoginErrorCode(std::string_view reply);

// The message shown for a refusal: the code's message for 1 to 9, "Error code not define: " and
// the reply for any other number, "Unknown error: " and the reply for a text that is not a number.
// (Code 7 also sends the login screen to its panel 2; that is the screen's part.)
std::string LoginErrorMessage(std::string_view reply);
