/*
 * Prepares the form request and its delivery mode; sending waits until a task awaits the object.
 */
#include "fpsclient/kit/login_post.h"

#include <utility>

namespace fpsclient::kit {

LoginPost::LoginPost(std::string url, const engine::WebForm& form, engine::Delivery delivery)
    : request_(engine::WebRequest::PostForm(std::move(url), form)) {
  request_->SetDelivery(delivery);
}

}  // namespace fpsclient::kit
