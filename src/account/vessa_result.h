#pragma once
// VessaResult: the envelope of a login-server answer, built from the finished request and read by
// the answers' reader (login_reply.h). It reads the body from the request each time it is asked,
// so it is valid only while the request lives (the form-POST runner releases it when the callback
// that receives the envelope returns).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/record_json.h"

namespace fpsclient {

class VessaResult {
 public:
  enum class Status { Success = 0, Error = 1, Unknown = 2 };

  // Stores the finished request and judges it (Build). A null request counts as a failed one.
  explicit VessaResult(std::shared_ptr<engine::WebRequest> request);

  // Error for a failed connection or an HTTP status of 400 or above; else Success when the body
  // begins with "success" (case-sensitive); else Unknown.
  void Build();

  // The body without its first seven characters when it begins with "success"; else the body.
  std::string Text() const;
  // Text() holds the given text (case-sensitive).
  bool isEqual(std::string_view text) const;
  bool isError() const { return resultState == Status::Error; }

  // A failed request's error text, or else Text(), as a normal log line.
  void Print() const;
  // The request's error text as an error log line.
  void PrintError() const;

  // Text() read by the engine's JSON serializer; nullopt when it does not read as a T.
  template <class T>
  std::optional<T> FromJson() const {
    engine::Result<T> read = engine::json::Read<T>(Text());
    if (!read) return std::nullopt;
    return std::move(*read);
  }

  std::shared_ptr<engine::WebRequest> WWW;
  Status resultState = Status::Unknown;
};

}  // namespace fpsclient
