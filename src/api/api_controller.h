#pragma once
// APIController: the request transport to the operator's API. SendRequest writes a request record
// as JSON, logs it with the secrets masked, posts it to baseURL + endPoint, and hands the answer,
// read into the response record, to the callback. The callback always runs in a later frame than
// the call, exactly once, unless the controller's object is destroyed first (then never).
//
// Callback arguments: whether the HTTP exchange succeeded (no connection error, status below 400);
// the response record, or none (failure, or an empty body); the body text, or on failure
// kServerProblem. A body that is not JSON for the response record (or nests deeper than the
// serializer reads) counts as a failed exchange: the handlers take `true` to carry a record, so
// they are never handed a half-read one.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "fpsclient/api/end_points.h"
#include "fpsclient/api/log_mask.h"
#include "fpsclient/api/singleton.h"
#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/record_json.h"

namespace fpsclient {

template <class Response>
using ResponseCallback = std::function<void(bool, std::optional<Response>, std::string)>;

class APIController : public Singleton<APIController> {
 public:
  static constexpr const char* kServerProblem =
      "There was some problem at our server. Please try again.";
  static constexpr const char* kNoServerError = "No error at server level";

  std::string baseURL;
  std::string apiKey;

  // How the last exchange that completed went, as the transport saw it: the kind of failure
  // (None when there was an answer below 400), the HTTP status, and libcurl's own words. The
  // callback's text is the same for every failure; a tool that shows why reads this.
  struct Exchange {
    engine::WebErrorKind kind = engine::WebErrorKind::None;
    long status = 0;
    std::string error;
  };
  const Exchange& lastExchange() const { return lastExchange_; }

  template <class Request, class Response>
  void SendRequest(Request request, ResponseCallback<Response> callBack, std::string endPoint) {
    StartCoroutine(
        PostTask<Request, Response>(std::move(request), std::move(callBack), std::move(endPoint)));
  }

  template <class Response>
  void GetRequest(ResponseCallback<Response> callBack, std::string endPoint) {
    StartCoroutine(GetTask<Response>(std::move(callBack), std::move(endPoint)));
  }

 private:
  template <class Request, class Response>
  engine::Task PostTask(Request request, ResponseCallback<Response> callBack,
                        std::string endPoint) {
    const std::string json = engine::json::Write(request, /*pretty=*/true);
    engine::Debug::Log(endPoint + "<color=red><b> JSON REQUEST - </b></color>" + MaskSecrets(json));
    auto www = engine::WebRequest::Post(baseURL + endPoint, json, "application/json");
    if (EndPoints::MovesMoney(endPoint)) www->SetDelivery(engine::Delivery::AtMostOnce);
    co_await www->Send();
    Keep(*www);
    Complete<Response>(*www, callBack, endPoint, www->text());
  }

  template <class Response>
  engine::Task GetTask(ResponseCallback<Response> callBack, std::string endPoint) {
    auto www = engine::WebRequest::Get(baseURL + endPoint);
    www->SetRequestHeader("Content-Type", "application/json");
    co_await www->Send();
    Keep(*www);
    Complete<Response>(*www, callBack, endPoint, kNoServerError);
  }

  void Keep(const engine::WebRequest& www) {
    lastExchange_ = {www.errorKind(), www.responseCode(), www.error()};
  }

  template <class Response>
  static void Complete(const engine::WebRequest& www, const ResponseCallback<Response>& callBack,
                       const std::string& endPoint, const std::string& successText) {
    engine::Debug::Log(endPoint + "<color=green><b> Server Response - </b></color>" +
                       ForLog(www.text()));
    if (!www.isNetworkError() && !www.isHttpError()) {
      if (www.text().empty()) {
        callBack(true, std::nullopt, successText);
        return;
      }
      engine::Result<Response> record = engine::json::Read<Response>(www.text());
      if (record) {
        callBack(true, std::move(*record), successText);
        return;
      }
      engine::Debug::LogWarning(
          endPoint +
          " answered with a body that is not the expected record: " + record.error().message);
    }
    callBack(false, std::nullopt, kServerProblem);
    engine::Debug::Log(endPoint + "<color=green> No Response from server - </color>");
  }

  Exchange lastExchange_;
};

}  // namespace fpsclient
