/*
 * Reads a finished web request into a LoginReply, which keeps the whole text beside its
 * "|"-separated fields. ReadReply is the usual way in: it lets LoginReply::Of sort out failed
 * requests, then looks for the rule's marker and logs what the rule asks for. Number and ErrorCode
 * both go through ReadReplyNumber, so a field and a whole refusal text are held to the same number
 * format.
 */
#include "fpsclient/account/login_reply.h"

#include <optional>
#include <utility>

#include "fpsclient/account/login_error_code.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/number_text.h"

namespace fpsclient {

namespace {

constexpr std::string_view kSuccess = "success";

// The loop stores each piece that ends at a "|", and the push after it stores the rest. So
// "success|12|" gives "success", "12" and "", and an empty text gives one empty field.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('|', start)) != std::string::npos; start = at + 1) {
    fields.push_back(text.substr(start, at - start));
  }
  fields.push_back(text.substr(start));
  return fields;
}

// Null means the code has no message of its own; ErrorMessage then quotes the text instead.
const char* CodeMessage(int code) {
  switch (static_cast<LoginErrorCode>(code)) {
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
      return nullptr;
  }
}

}  // namespace

// Under ConnectionOnly an HTTP error status is not a failure here, so its body goes on to the
// marker check.
engine::Result<LoginReply> LoginReply::Of(const engine::WebRequest& finished, Failures failures) {
  if (finished.isNetworkError() ||
      (failures == Failures::ConnectionOrStatus && finished.isHttpError())) {
    return engine::Error{kNoAnswer, finished.error()};
  }
  return LoginReply(finished.text());
}

// Relies on text_ being declared before fields_: the parameter has been moved from by then, so the
// split must read the member.
LoginReply::LoginReply(std::string text) : text_(std::move(text)), fields_(Split(text_)) {}

bool LoginReply::BeginsWithSuccess() const {
  return text_.starts_with(kSuccess);
}

// Only the seven letters are cut, not a "|" after them: "success|5" gives "|5".
std::string LoginReply::AfterSuccess() const {
  return BeginsWithSuccess() ? text_.substr(kSuccess.size()) : text_;
}

engine::Result<std::string> LoginReply::Field(std::size_t i) const {
  if (i >= fields_.size()) {
    return engine::Error{engine::ErrorCode::Missing, "the reply has no field " + std::to_string(i)};
  }
  return fields_[i];
}

// The error keeps its code and gains the field's index, so a log line tells which field did not
// read.
engine::Result<int> LoginReply::Number(std::size_t i) const {
  engine::Result<std::string> field = Field(i);
  if (!field) return field.error();
  engine::Result<int> number = ReadReplyNumber(*field);
  if (!number) {
    return engine::Error{number.error().code,
                         "field " + std::to_string(i) + ": " + number.error().message};
  }
  return number;
}

engine::Result<int> LoginReply::ErrorCode() const {
  return ReadReplyNumber(text_);
}

std::string LoginReply::ErrorMessage() const {
  const engine::Result<int> code = ErrorCode();
  if (!code) return "Unknown error: " + text_;
  if (const char* message = CodeMessage(*code)) return message;
  return "Error code not define: " + text_;
}

engine::Result<int> ReadReplyNumber(std::string_view text) {
  if (std::optional<int> number = engine::ParseInt(text)) return *number;
  return engine::Error{engine::ErrorCode::WrongType, "not a whole number: " + std::string(text)};
}

engine::Result<LoginReply> ReadReply(const engine::WebRequest& finished, const ReplyRule& rule) {
  engine::Result<LoginReply> reply = LoginReply::Of(finished, rule.failures);
  if (!reply) {
    engine::Debug::LogError(std::string(rule.errorPrefix) + reply.error().message);
    return reply;
  }
  // Split yields at least one field, so index 0 exists even for an empty reply. With the marker
  // "save", the text "no|save" passes the whole-text check but not the first-field one.
  const bool marked = rule.inFirstField ? reply->fields()[0].find(rule.marker) != std::string::npos
                                        : reply->Holds(rule.marker);
  if (marked) return reply;
  if (rule.logUnmarked) engine::Debug::Log(reply->text());
  return engine::Error{LoginReply::kUnmarked, reply->text()};
}

}  // namespace fpsclient
