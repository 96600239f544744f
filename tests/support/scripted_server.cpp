/*
 * Answers HTTP requests from a table keyed by path, and keeps a log of them that tests read back.
 * The constructor binds a port, puts a slow link in front if one is asked for, and returns once
 * the server is listening on its own thread. Worker threads run one shared handler, which logs the
 * request and copies its answer while holding the mutex that also guards the test's calls. The
 * destructor stops the link, then the server, and joins the thread.
 */
#include "support/scripted_server.h"

#include <httplib.h>

#include <limits>
#include <set>
#include <stdexcept>

namespace fpsclient::testing_support {

std::string ReceivedRequest::Header(const std::string& name) const {
  for (auto& [k, v] : headers) {
    // Header names are compared without case, as HTTP defines them. A missing header and an empty
    // one both give an empty string.
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  }
  return {};
}

ScriptedServer::ScriptedServer() : ScriptedServer(backend::LinkShape{}) {}

ScriptedServer::ScriptedServer(backend::LinkShape link)
    : server_(std::make_unique<httplib::Server>()) {
  // Enough workers for every kept-alive connection the client opens, so none waits behind another.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // A connection serves any number of requests, so a test can count the connections.
  server_->set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
  // An idle connection is closed after a second, so a test that pauses longer sees its next
  // request come on a new one.
  server_->set_keep_alive_timeout(1);
  server_->set_tcp_nodelay(true);
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    ScriptedAnswer answer;
    bool known = false;
    {
      std::lock_guard lock(mutex_);
      ReceivedRequest r{req.method, req.path, {req.headers.begin(), req.headers.end()},
                        req.body,   {},       req.remote_port};
      // httplib puts query parameters in params too, so they also land in form; a repeated key
      // keeps its last value.
      for (auto& [k, v] : req.params)
        r.form[k] = v;
      // Logged before the lookup and the delay, so requests that end in a 404, a drop or a
      // client's time-out count too.
      requests_.push_back(std::move(r));
      if (auto it = answers_.find(req.path); it != answers_.end()) {
        answer = it->second;
        known = true;
      }
    }
    if (!known) {
      res.status = 404;
      res.set_content("no answer scripted for " + req.path, "text/plain");
      return;
    }
    // Sleeps on the copied answer with the mutex released, so other requests and the test's own
    // calls go on meanwhile.
    if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
    if (answer.drop) {
      // A content provider that fails makes the server close the connection mid-answer.
      res.set_content_provider(1, "text/plain",
                               [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType);
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("scripted server: no free port on 127.0.0.1");
  // From here port_ is the relay's port, so Url leads clients through the link.
  if (link.Slow()) {
    link_ = std::make_unique<backend::SlowLink>(link, port_);
    auto relayed = link_->Start("127.0.0.1");
    if (!relayed) throw std::runtime_error("scripted server: " + relayed.error().message);
    port_ = *relayed;
  }
  // Started after the last throw: unwinding past a joinable thread member would terminate the
  // process.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
  if (link_) link_->Stop();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string ScriptedServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ScriptedServer::Answer(const std::string& path, ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

void ScriptedServer::Answer(const std::string& path, int status, std::string body) {
  ScriptedAnswer a;
  a.status = status;
  a.body = std::move(body);
  Answer(path, std::move(a));
}

std::vector<ReceivedRequest> ScriptedServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<ReceivedRequest> ScriptedServer::RequestsTo(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<ReceivedRequest> out;
  for (auto& r : requests_) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

// Requests from ports 50001, 50001 and 50002 count as two connections. After ClearRequests, a
// connection still open counts again with its next request.
std::size_t ScriptedServer::Connections() const {
  std::lock_guard lock(mutex_);
  std::set<int> ports;
  for (auto& r : requests_)
    ports.insert(r.remotePort);
  return ports.size();
}

backend::LinkStats ScriptedServer::Carried() const {
  return link_ ? link_->Stats() : backend::LinkStats{};
}

std::vector<backend::LinkTurn> ScriptedServer::Turns() const {
  return link_ ? link_->Turns() : std::vector<backend::LinkTurn>{};
}

void ScriptedServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace fpsclient::testing_support
