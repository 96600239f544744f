#include "kit/form_poster.h"

#include <memory>
#include <utility>

#include "platform/engine/http_client.h"

namespace kit {
namespace {

// Parameters are taken by value: the task outlives the call that starts it.
engine::Task PostTask(std::string url, engine::WebForm form, FormPoster::Callback callback) {
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::PostForm(url, form);
  co_await request->Send();
  VessaResult result(std::move(request));
  if (callback) callback(result);
}

}  // namespace

void FormPoster::POST(std::string url, engine::WebForm form, Callback callback) {
  engine::Behaviour* owner = owner_.get();
  if (!owner) return;
  owner->StartCoroutine(PostTask(std::move(url), std::move(form), std::move(callback)));
}

}  // namespace kit
