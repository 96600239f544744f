#pragma once
// The error codes of a refused account request. The reader of the answers (login_reply.h) reads
// them and gives the message the login screen shows for each.

namespace fpsclient {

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

}  // namespace fpsclient
