#include "fpsclient/kit/form_poster.h"

#include <utility>

#include "fpsclient/kit/login_post.h"

namespace fpsclient::kit {
namespace {

// Parameters are taken by value: the task outlives the call that starts it.
engine::Task PostTask(std::string url, engine::WebForm form, FormPoster::Callback callback,
                      engine::Delivery delivery) {
  VessaResult result(co_await LoginPost(std::move(url), form, delivery));
  if (callback) callback(result);
}

}  // namespace

void FormPoster::POST(std::string url, engine::WebForm form, Callback callback,
                      engine::Delivery delivery) {
  engine::Behaviour* owner = owner_.get();
  if (!owner) return;
  owner->StartCoroutine(PostTask(std::move(url), std::move(form), std::move(callback), delivery));
}

}  // namespace fpsclient::kit
