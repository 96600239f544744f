#pragma once
// An HTTP server on 127.0.0.1 with a free port whose answers a test sets per path, and which
// records every request it received. Thread-safe: the server answers on its own threads. Given a
// slow link, it is reached only through it (backend/slow_link.h), as a phone reaches a server.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/slow_link.h"

namespace httplib {
class Server;
}

namespace fpsclient::testing_support {

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};
  bool drop = false;  // close the connection without answering
};

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::map<std::string, std::string> form;  // the decoded fields of a form post
  int remotePort = 0;                       // the client's end of the connection

  std::string Header(const std::string& name) const;
};

class ScriptedServer {
 public:
  ScriptedServer();
  explicit ScriptedServer(backend::LinkShape link);
  ~ScriptedServer();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by path.
  std::string Url(const std::string& path = "/") const;

  // The answer for a path (exact match); unknown paths answer 404.
  void Answer(const std::string& path, ScriptedAnswer answer);
  void Answer(const std::string& path, int status, std::string body);

  std::vector<ReceivedRequest> Requests() const;
  std::vector<ReceivedRequest> RequestsTo(const std::string& path) const;
  std::size_t Count(const std::string& path) const { return RequestsTo(path).size(); }
  // The connections the requests so far came on (told apart by the client's port).
  std::size_t Connections() const;
  // What the slow link carried; nothing without one.
  backend::LinkStats Carried() const;
  std::vector<backend::LinkTurn> Turns() const;  // the link's; none without one
  void ClearRequests();

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::unique_ptr<backend::SlowLink> link_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedAnswer> answers_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace fpsclient::testing_support
