#include "view_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/crypto/crypto.h"
#include "platform/engine/json_text.h"

namespace {

using Json = ScenarioJson;

// How long a page's request for news waits, and how long an action waits for the engine.
constexpr auto kNewsWait = std::chrono::seconds(5);
constexpr auto kEngineWait = std::chrono::seconds(10);
constexpr std::size_t kQuotedLimit = 100;

constexpr const char* kTokenHeader = "X-Fpsclient-Token";
// Where index.html takes the run's token.
constexpr std::string_view kTokenMark = "{{token}}";

struct PageFile {
  const char* path;
  const char* file;
  const char* type;
};
// Only these are served: a request names a file of this table, never a path on the disk.
constexpr PageFile kPageFiles[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/view.css", "view.css", "text/css; charset=utf-8"},
    {"/view.js", "view.js", "text/javascript; charset=utf-8"},
};

void Refuse(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace),
                  "application/json");
}

// Why a request may not be served, or nullopt when it may. Bound to loopback, no other machine
// reaches the server; these keep out a page of another site that a browser on this one shows:
// sent from there (its Origin), under a name of that site pointed at 127.0.0.1 (the Host), or
// without the token that only the page served here holds. Such a request gets no preflight, but
// a custom header would need one, which is never approved.
std::optional<std::string> Refusal(const httplib::Request& req, int port,
                                   const std::string& token) {
  const std::string suffix = ":" + std::to_string(port);
  const auto own = [&](const std::string& host) {
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix || host == "[::1]" + suffix;
  };
  if (req.get_header_value_count("Host") != 1 || !own(req.get_header_value("Host"))) {
    return "the page answers only as 127.0.0.1" + suffix;
  }
  if (req.has_header("Origin")) {
    const std::string origin = req.get_header_value("Origin");
    if (req.get_header_value_count("Origin") != 1 || origin.rfind("http://", 0) != 0 ||
        !own(origin.substr(7))) {
      return "requests from another site's page are refused";
    }
  }
  const bool pageFile =
      req.method == "GET" && std::any_of(std::begin(kPageFiles), std::end(kPageFiles),
                                         [&](auto& page) { return req.path == page.path; });
  if (!pageFile && !crypto::ConstantTimeEqual(req.get_header_value(kTokenHeader), token)) {
    return "no page token: only the page served here may ask; reload it";
  }
  return std::nullopt;
}

// The action's body as the scenario step it stands for, or nullopt after refusing it. `members`
// are the body's members, every one a text, none other allowed.
std::optional<ScenarioStep> ReadAction(const httplib::Request& req, httplib::Response& res,
                                       const std::vector<std::string>& members,
                                       const std::function<Json(const Json&)>& written) {
  auto parsed = engine::json::Parse<Json>(req.body);
  if (!parsed && parsed.error().code == engine::ErrorCode::TooLarge) {
    Refuse(res, 400, "the body: " + parsed.error().message);
    return std::nullopt;
  }
  if (!parsed || !parsed->is_object()) {
    Refuse(res, 400, "the body is not a JSON object");
    return std::nullopt;
  }
  const Json& body = *parsed;
  for (const std::string& member : members) {
    if (!body.contains(member) || !body[member].is_string()) {
      Refuse(res, 400, "the body needs a text \"" + member + "\"");
      return std::nullopt;
    }
  }
  if (body.size() != members.size()) {
    Refuse(res, 400, "the body has members other than the action's");
    return std::nullopt;
  }
  std::string error;
  auto step = ParseStep(written(body), &error);
  if (!step) Refuse(res, 400, error);
  return step;
}

bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

}  // namespace

ViewServer::ViewServer(std::string pageFolder)
    : pageFolder_(std::move(pageFolder)),
      token_(crypto::ToHex(crypto::RandomBytes(16))),
      http_(std::make_unique<httplib::Server>()) {}

ViewServer::~ViewServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& p : pending_)
      p->answer.set_value({503, "the program is closing"});
    pending_.clear();
  }
  published_.notify_all();
  http_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string ViewServer::Quoted(const std::string& text) {
  if (text.size() <= kQuotedLimit) return QuotedText(text);
  std::size_t cut = kQuotedLimit;
  // Not inside a character: back to the first byte of the one the cut falls in.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return QuotedText(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

bool ViewServer::Start(int port, std::string* error) {
  if (token_.empty()) {
    *error = "no random token for the page";
    return false;
  }
  httplib::Server& http = *http_;
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!IsLoopback(req.remote_addr)) {
      Refuse(res, 403, "only this machine may use the page");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (auto why = Refusal(req, port_, token_)) {
      Refuse(res, 403, *why);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  for (const PageFile& page : kPageFiles) {
    http.Get(page.path, [this, &page](const httplib::Request&, httplib::Response& res) {
      std::ifstream in(pageFolder_ + "/" + page.file, std::ios::binary);
      if (!in) return Refuse(res, 500, std::string("the page's file ") + page.file + " is missing");
      std::stringstream read;
      read << in.rdbuf();
      std::string text = read.str();
      if (const auto mark = text.find(kTokenMark); mark != std::string::npos) {
        text.replace(mark, kTokenMark.size(), token_);
      }
      res.set_header("Cache-Control", "no-store");
      res.set_content(text, page.type);
    });
  }
  http.Get("/state", [this](const httplib::Request& req, httplib::Response& res) {
    long after = -1;
    if (req.has_param("after")) {
      const std::string text = req.get_param_value("after");
      std::size_t used = 0;
      try {
        after = std::stol(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != text.size()) return Refuse(res, 400, "after= takes a version");
    }
    std::unique_lock lock(mutex_);
    published_.wait_for(lock, kNewsWait, [&] { return stopping_ || version_ > after; });
    res.set_header("Cache-Control", "no-store");
    res.set_content("{\"version\":" + std::to_string(version_) + ",\"state\":" + state_ + "}",
                    "application/json");
  });
  auto action = [this](std::vector<std::string> members, std::function<Json(const Json&)> written) {
    return [this, members, written](const httplib::Request& req, httplib::Response& res) {
      auto step = ReadAction(req, res, members, written);
      if (!step) return;
      const Answer answer = Submit(std::move(*step));
      if (answer.status != 200) return Refuse(res, answer.status, answer.message);
      res.set_content("{\"ok\":true}", "application/json");
    };
  };
  http.Post("/tap", action({"object"}, [](const Json& b) { return Json{{"tap", b["object"]}}; }));
  http.Post("/type", action({"object", "text"}, [](const Json& b) {
              return Json{{"type", {{b["object"].get<std::string>(), b["text"]}}}};
            }));
  http.Post("/orientation", action({"name"}, [](const Json& b) {
              return Json{{"orientation", b["name"]}};
            }));
  http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // Called for every refusal; only one without a message of its own is an unknown page.
    if (res.status == 404 && res.body.empty()) {
      Refuse(res, 404, "no such page: " + req.method + " " + Quoted(req.path));
    }
  });

  if (port == 0) {
    port_ = http.bind_to_any_port("127.0.0.1");
  } else if (http.bind_to_port("127.0.0.1", port)) {
    port_ = port;
  }
  if (port_ <= 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  thread_ = std::thread([&http] { http.listen_after_bind(); });
  return true;
}

void ViewServer::Publish(std::string state) {
  {
    std::lock_guard lock(mutex_);
    if (state == state_) return;
    state_ = std::move(state);
    ++version_;
  }
  published_.notify_all();
}

ViewServer::Answer ViewServer::Submit(ScenarioStep step) {
  auto pending = std::make_shared<Pending>(Pending{std::move(step), {}});
  auto answer = pending->answer.get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return {503, "the program is closing"};
    pending_.push_back(pending);
  }
  if (answer.wait_for(kEngineWait) != std::future_status::ready) {
    // Taken back unless the engine has begun it, so a late action does not land unasked.
    std::lock_guard lock(mutex_);
    auto it = std::find(pending_.begin(), pending_.end(), pending);
    if (it != pending_.end()) {
      pending_.erase(it);
      return {503, "the engine did not take the action in time"};
    }
  }
  return answer.get();
}

std::size_t ViewServer::RunPending(const StepRunner& run) {
  std::deque<std::shared_ptr<Pending>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  for (auto& p : batch)
    p->answer.set_value(run(p->step));
  return batch.size();
}
