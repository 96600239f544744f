#pragma once
// Posting to the login server from inside a task: send a form, wait for the answer, then read it
// with the answers' reader (account/login_reply.h). Main thread only.
//
//   engine::Task Save() {
//     engine::WebForm form;
//     form.AddField("typ", "6");
//     if (ReadReply(*co_await kit::LoginPost(url, form), {.marker = "save"})) ...
//   }
//
// Written that way, the finished request is released as soon as it has been read; keep the value
// of the co_await instead to read the body further. The callback runner (form_poster.h) posts the
// same way.

#include <coroutine>
#include <memory>
#include <string>

#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/web_form.h"

namespace fpsclient::kit {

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

}  // namespace fpsclient::kit
