/*
 * Judges a login-server request and gives access to its text. The constructor stores the request
 * and runs Build, which sets resultState; the text and print methods go back to the request on
 * each call. Build must run again if WWW is replaced, or the state describes the old request.
 */
#include "fpsclient/account/vessa_result.h"

#include <utility>

#include "fpsclient/account/login_reply.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient {

namespace {

// A missing request counts as one that got no answer.
engine::Result<LoginReply> Answer(const engine::WebRequest* request) {
  if (!request) return engine::Error{LoginReply::kNoAnswer, ""};
  return LoginReply::Of(*request);
}

}  // namespace

VessaResult::VessaResult(std::shared_ptr<engine::WebRequest> request) : WWW(std::move(request)) {
  Build();
}

void VessaResult::Build() {
  const engine::Result<LoginReply> reply = Answer(WWW.get());
  if (!reply) {
    resultState = Status::Error;
  } else if (reply->BeginsWithSuccess()) {
    resultState = Status::Success;
  } else {
    resultState = Status::Unknown;
  }
}

std::string VessaResult::Text() const {
  // Only a null request is tested here, not resultState, so a failed request still yields its
  // body.
  return WWW ? LoginReply(WWW->text()).AfterSuccess() : std::string();
}

bool VessaResult::isEqual(std::string_view text) const {
  return LoginReply(Text()).Holds(text);
}

void VessaResult::Print() const {
  const engine::Result<LoginReply> reply = Answer(WWW.get());
  engine::Debug::Log(reply ? reply->AfterSuccess() : reply.error().message);
}

void VessaResult::PrintError() const {
  // A null request logs an empty error line.
  engine::Debug::LogError(WWW ? WWW->error() : std::string());
}

}  // namespace fpsclient
