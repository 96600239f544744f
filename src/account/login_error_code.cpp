/*
 * Turns the text of a refused account request into a message for the player. The text is first
 * read as a whole number, then matched against the known codes; a text that fails either step is
 * quoted in the message, so the server's own words are kept.
 */
#include "account/login_error_code.h"

#include "platform/engine/number_text.h"

std::optional<int> ReadLoginErrorCode(std::string_view reply) {
  return engine::ParseInt(reply);
}

std::string LoginErrorMessage(std::string_view reply) {
  std::optional<int> code = ReadLoginErrorCode(reply);
  if (!code) return std::string("Unknown error: ").append(reply);
  // A number outside the enum may be cast too and ends in the default: "42" gives "Error code not
  // define: 42".
  switch (static_cast<LoginErrorCode>(*code)) {
    case LoginErrorCode::UserNotExist:
      return "User with this name not exist";
    case LoginErrorCode::PasswordIncorrect:
      return "Password is incorrect!";
    case LoginErrorCode::UserAlreadyRegister:
      return "User with this name already exist";
    case LoginErrorCode::InvalidEmail:
      return "Invalid email address please type a valid email.";
    case LoginErrorCode::EmailExist:
      return "The email is already taken, please try new.";
    case LoginErrorCode::EmailNotSend:
      return "Email can't be send.";
    case LoginErrorCode::NotActive:
      return "Your account is not active yet, verify your email to active.";
    case LoginErrorCode::UserNotFound:
      return "User not found, have you sign out?";
    case LoginErrorCode::UserAndEmailNotFound:
      return "User or email is not found, or they are not of the same account.";
    default:
      return std::string("Error code not define: ").append(reply);
  }
}
