#include "kit/login_post.h"

#include <utility>

#include "platform/engine/log.h"

namespace kit {

LoginPost::LoginPost(std::string url, const engine::WebForm& form, engine::Delivery delivery)
    : request_(engine::WebRequest::PostForm(std::move(url), form)) {
  request_->SetDelivery(delivery);
}

bool Failed(const engine::WebRequest& finished, Failures failures) {
  return finished.isNetworkError() ||
         (failures == Failures::ConnectionOrStatus && finished.isHttpError());
}

Reply ReadReply(const engine::WebRequest& finished, const ReplyRule& rule) {
  if (Failed(finished, rule.failures)) {
    engine::Debug::LogError(std::string(rule.errorPrefix) + finished.error());
    return Reply::Failed;
  }
  if (finished.text().find(rule.marker) != std::string::npos) return Reply::Marked;
  if (rule.logUnmarked) engine::Debug::Log(finished.text());
  return Reply::Unmarked;
}

}  // namespace kit
