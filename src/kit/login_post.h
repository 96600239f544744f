#pragma once
// Posting to the login server from inside a task: send a form, wait for the answer, then read it
// by the rule the data requests share (a failure, the marker the request looks for, or anything
// else). Main thread only.
//
//   engine::Task Save() {
//     engine::WebForm form;
//     form.AddField("typ", "6");
//     switch (kit::ReadReply(*co_await kit::LoginPost(url, form), {.marker = "save"})) {
//       case kit::Reply::Failed: ...    // the error text has been logged as an error
//       case kit::Reply::Marked: ...    // the body holds "save"; nothing has been logged
//       case kit::Reply::Unmarked: ...  // the body has been logged as a normal line
//     }
//   }
//
// Written that way, the finished request is released as soon as it has been read; keep the value
// of the co_await instead to read the body further. The callback runner (form_poster.h) posts the
// same way.

#include <coroutine>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/http_client.h"
#include "platform/engine/web_form.h"

namespace kit {

// Awaitable: posts the form to url when awaited and resumes the task in a frame after the exchange
// completed, with the finished request (never null). A task dropped meanwhile drops the wait.
class LoginPost {
 public:
  // A save that credits the player (coins, purchases, statistics, play time) is AtMostOnce.
  LoginPost(std::string url, const engine::WebForm& form,
            engine::Delivery delivery = engine::Delivery::Repeatable);

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> task) {
    request_->Send().await_suspend(task);
  }
  std::shared_ptr<engine::WebRequest> await_resume() noexcept { return std::move(request_); }

 private:
  std::shared_ptr<engine::WebRequest> request_;
};

// Which answers count as failed.
enum class Failures {
  ConnectionOrStatus,  // no answer, or an HTTP status of 400 or above
  ConnectionOnly,      // no answer; an error status with its body is read like any answer
};

struct ReplyRule {
  std::string_view marker = {};  // looked for anywhere in the body, case-sensitive; empty marks all
  Failures failures = Failures::ConnectionOrStatus;
  std::string_view errorPrefix = {};  // put before the error text in the failure's log line
  bool logUnmarked = true;            // log the body of an answer without the marker
};

enum class Reply { Failed, Marked, Unmarked };

bool Failed(const engine::WebRequest& finished, Failures failures);

// Reads a finished request by the rule and writes its one log line: a failure's error text (after
// the prefix) as an error line; the body of an unmarked answer as a normal line when the rule asks.
// A marked answer logs nothing: what it means is the caller's to say.
Reply ReadReply(const engine::WebRequest& finished, const ReplyRule& rule);

}  // namespace kit
