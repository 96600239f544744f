#pragma once
// Reading the login server's answers: the one reader of every request to it (the screens, the data
// store, the kit's runners and the program). An answer is plain text; a reply of several fields
// separates them by "|" with no escaping. What a request looks for is a case-sensitive substring
// of the whole text, or of field 0 where the request says so; a refused account request answers
// an error code.
//
//   engine::Result<LoginReply> reply = ReadReply(*finished, {.marker = "save"});
//   if (reply) ...                                   // the text holds "save"; nothing logged
//   else if (reply.error().code == LoginReply::kNoAnswer) ...  // the error text logged as an error
//   else ...                                         // kUnmarked: the text logged as a normal line
//
// A LoginReply is a copy of the text: it stays valid after the request is released.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/result.h"

namespace fpsclient {

// Which answers count as none.
enum class Failures {
  ConnectionOrStatus,  // no answer, or an HTTP status of 400 or above
  ConnectionOnly,      // no answer; an error status with its body is read like any answer
};

class LoginReply {
 public:
  // How a read fails: there was no answer (the message is the request's error text), or the
  // answer lacks what the request looks for (the message is the whole text).
  static constexpr engine::ErrorCode kNoAnswer = engine::ErrorCode::Io;
  static constexpr engine::ErrorCode kUnmarked = engine::ErrorCode::Missing;

  // The answer of a finished request, or kNoAnswer when it failed as the failures say.
  static engine::Result<LoginReply> Of(const engine::WebRequest& finished,
                                       Failures failures = Failures::ConnectionOrStatus);

  explicit LoginReply(std::string text);

  const std::string& text() const { return text_; }
  // The text holds the marker anywhere; an empty marker is held by every text.
  bool Holds(std::string_view marker) const { return text_.find(marker) != std::string::npos; }

  // The text begins with "success" (the result envelope's rule: within its first seven characters).
  bool BeginsWithSuccess() const;
  // The text after an opening "success"; the whole text otherwise.
  std::string AfterSuccess() const;

  // The fields, split at every "|": at least one, empty ones included.
  const std::vector<std::string>& fields() const { return fields_; }
  // Field i; Missing when the reply has fewer fields.
  engine::Result<std::string> Field(std::size_t i) const;
  // Field i as a whole number (ReadReplyNumber); Missing, or WrongType when it is not one.
  engine::Result<int> Number(std::size_t i) const;

  // The error code of a refusal: the whole text as a whole number; WrongType when it is not one.
  engine::Result<int> ErrorCode() const;
  // The message the login screen shows for this text as a refusal: the code's message for 1 to 9,
  // "Error code not define: " and the text for any other number, "Unknown error: " and the text
  // for a text that is not a number. (Code 7 also sends the login screen to its panel 2; that is
  // the screen's part.)
  std::string ErrorMessage() const;

 private:
  std::string text_;
  std::vector<std::string> fields_;
};

// A text of the login server as a decimal 32-bit integer, surrounding white space and one leading
// sign allowed; WrongType for anything else.
engine::Result<int> ReadReplyNumber(std::string_view text);

// The rule a request's answer is read by.
struct ReplyRule {
  std::string_view marker = {};  // case-sensitive; empty marks every answer
  bool inFirstField = false;     // field 0 must hold the marker, not merely the whole text
  Failures failures = Failures::ConnectionOrStatus;
  std::string_view errorPrefix = {};  // put before the error text in the failure's log line
  bool logUnmarked = true;            // log the text of an answer without the marker
};

// Reads a finished request by the rule and writes its one log line: a failure's error text (after
// the prefix) as an error line; the text of an unmarked answer as a normal line when the rule asks.
// A marked answer logs nothing: what it means is the caller's to say. The reply when it holds the
// marker; else kNoAnswer or kUnmarked (their messages without the prefix).
engine::Result<LoginReply> ReadReply(const engine::WebRequest& finished, const ReplyRule& rule);

}  // namespace fpsclient
