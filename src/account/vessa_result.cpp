#include "account/vessa_result.h"

#include <utility>

#include "platform/engine/log.h"

namespace {

constexpr std::string_view kSuccess = "success";

bool Failed(const engine::WebRequest* request) {
  return !request || request->isNetworkError() || request->isHttpError();
}

}  // namespace

VessaResult::VessaResult(std::shared_ptr<engine::WebRequest> request) : WWW(std::move(request)) {
  Build();
}

void VessaResult::Build() {
  if (Failed(WWW.get())) {
    resultState = Status::Error;
  } else if (WWW->text().starts_with(kSuccess)) {
    resultState = Status::Success;
  } else {
    resultState = Status::Unknown;
  }
}

std::string VessaResult::Text() const {
  if (!WWW) return {};
  const std::string& body = WWW->text();
  return body.starts_with(kSuccess) ? body.substr(kSuccess.size()) : body;
}

void VessaResult::Print() const {
  engine::Debug::Log(Failed(WWW.get()) ? (WWW ? WWW->error() : std::string()) : Text());
}

void VessaResult::PrintError() const {
  engine::Debug::LogError(WWW ? WWW->error() : std::string());
}
