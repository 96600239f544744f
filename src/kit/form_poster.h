#pragma once
// The kit's form-POST runner, bound to one behaviour: each POST is a task of that behaviour, so it
// is dropped with the behaviour's object (the callback then never runs). Main thread only.

#include <functional>
#include <string>

#include "fpsclient/account/vessa_result.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/web_form.h"

namespace fpsclient::kit {

class FormPoster {
 public:
  // May be none; it receives the envelope of the finished request, which stays valid only until
  // the callback returns: the request is released right after.
  using Callback = std::function<void(VessaResult&)>;

  explicit FormPoster(engine::Behaviour& owner) : owner_(&owner) {}

  // Sends the form as a POST to url and waits for the answer; every answer, failures included,
  // reaches the callback. Does nothing once the owner is gone.
  void POST(std::string url, engine::WebForm form, Callback callback = {},
            engine::Delivery delivery = engine::Delivery::Repeatable);

 private:
  engine::Ref<engine::Behaviour> owner_;
};

}  // namespace fpsclient::kit
