#include "view_server.h"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <utility>

#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;
using Clock = std::chrono::steady_clock;

// How long a page's request for news waits, and how long an action waits for the engine.
constexpr auto kNewsWait = std::chrono::seconds(5);
constexpr auto kEngineWait = std::chrono::seconds(10);

// The page sends small actions and one request for news at a time; a few tabs of it fit well
// within these bounds, and a flood from elsewhere on the machine is turned away before it holds
// what the page needs.
constexpr std::size_t kBodyLimit = 64 * 1024;
// The request line and headers; a browser sends every cookie of 127.0.0.1 or localhost, whatever
// other program on the machine set it.
constexpr std::size_t kHeadLimit = 32 * 1024;
constexpr std::size_t kTypedTextLimit = 4096;
constexpr std::size_t kQuotedLimit = 100;
constexpr int kConnections = 32;
// Workers beyond the connections served, which turn away the ones past the bound.
constexpr int kSpareWorkers = 4;
constexpr int kNewsWaiters = 8;
// A request arrives whole within this from its first byte, and its answer is taken within this.
constexpr auto kRequestTime = std::chrono::seconds(5);
constexpr auto kAnswerTime = std::chrono::seconds(5);
// A kept-alive connection without a new request is closed after this.
constexpr auto kIdleTime = std::chrono::seconds(5);
// How long the rest of a refused request is read and dropped after the answer, so the client
// reads the answer instead of a reset connection.
constexpr auto kLingerTime = std::chrono::seconds(1);
constexpr std::size_t kRequestsPerConnection = 100000;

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

// A picture is asked for by a name of the screens' own kind, never by a path: "coin_icon".
const std::regex kPicturePath(R"(/pictures/([a-z0-9_]{1,64})\.svg)");
constexpr const char* kPictureType = "image/svg+xml";
// A picture is drawn, never run: an SVG opened on its own may hold no script.
constexpr const char* kPicturePolicy = "default-src 'none'; style-src 'unsafe-inline'";

// What a person at the page may do to a match, as the scenario steps of the same effect: the
// practice bot's shot takes the player's health and kills with the bot's gun (the Hornet).
const std::pair<const char*, const char*> kMatchActions[] = {
    {"shot",
     R"j([{"health": {"actor": "Player", "health": 0}}, {"kill": {"by": "Bot(die)", "gun": 8}}])j"},
    {"jump", R"j([{"trigger": {"object": "JumpPad", "tag": "Player"}}])j"},
    {"reload",
     R"j([{"enterState": {"object": "PlayerAnimator", "state": "Reload", "layer": 1}}])j"},
    {"reloaded", R"j([{"leaveState": {"object": "PlayerAnimator", "layer": 1}}])j"},
};

std::string ErrorBody(const std::string& message) {
  return Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Refuse(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  // The connection ends after a refusal (Connection::Reusable).
  res.set_header("Connection", "close");
  if (status == 429 || status == 503) res.set_header("Retry-After", "1");
  res.set_content(ErrorBody(message), "application/json");
}

// One connection of the page's server, read and written under deadlines of its own: cpp-httplib's
// time-outs count from the last byte, so a client sending a byte a second would hold a worker for
// ever, and it reads chunked bodies and header lines without end.
class Connection final : public httplib::Stream {
 public:
  Connection(int sock, const std::atomic<socket_t>& listening)
      : sock_(sock), listening_(listening) {}

  // Waits for the next request; false when none comes in time or the server stops.
  bool AwaitRequest() const { return begin_ < end_ || Ready(POLLIN, Clock::now() + kIdleTime); }
  // A request begins: it must come whole, within its bytes and its time.
  void BeginRequest() {
    readBy_ = Clock::now() + kRequestTime;
    readLeft_ = kHeadLimit + kBodyLimit;
    answering_ = false;
    status_ = 0;
  }
  // After a refusal the connection ends: the refused request's body may be unread, and the next
  // request would be read from the middle of it.
  bool Reusable() const { return readLeft_ > 0 && status_ > 0 && status_ < 400; }
  // Answers at once, reading nothing but what has come already; for a connection past the bound.
  void TurnAway(const std::string& answer) {
    char scrap[4096];
    for (int i = 0; i < 16 && recv(sock_, scrap, sizeof scrap, MSG_DONTWAIT) > 0; ++i) {
    }
    send(sock_, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  // Ends the answer, and reads what the client still sends for a moment before closing.
  void Linger() {
    shutdown(sock_, SHUT_WR);
    const auto until = Clock::now() + kLingerTime;
    char scrap[4096];
    while (Ready(POLLIN, until) && recv(sock_, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {
    }
  }

  bool is_readable() const override { return begin_ < end_ || Ready(POLLIN, readBy_); }
  bool is_writable() const override {
    return Ready(POLLOUT, answering_ ? writeBy_ : Clock::now() + kAnswerTime);
  }
  ssize_t read(char* ptr, size_t size) override {
    if (readLeft_ == 0) return -1;  // larger than any request of the page
    if (begin_ == end_) {
      for (;;) {
        if (!Ready(POLLIN, readBy_)) return -1;
        const ssize_t n = recv(sock_, buffer_, sizeof buffer_, MSG_DONTWAIT);
        if (n == 0) return 0;
        if (n > 0) {
          begin_ = 0;
          end_ = static_cast<std::size_t>(n);
          break;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
    }
    const std::size_t n = std::min({size, end_ - begin_, readLeft_});
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    readLeft_ -= n;
    return static_cast<ssize_t>(n);
  }
  // Writes all of it or fails: cpp-httplib writes a header line in one call and does not retry.
  ssize_t write(const char* ptr, size_t size) override {
    if (!answering_) {
      answering_ = true;
      writeBy_ = Clock::now() + kAnswerTime;
      // "HTTP/1.1 NNN ..."
      if (size >= 12 && std::strncmp(ptr, "HTTP/1.", 7) == 0) status_ = std::atoi(ptr + 9);
    }
    std::size_t sent = 0;
    while (sent < size) {
      if (!Ready(POLLOUT, writeBy_)) return -1;
      const ssize_t n = send(sock_, ptr + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return -1;
      }
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Address(/*peer=*/true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Address(/*peer=*/false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Waits until the socket is ready for `events`; false past the deadline or once the server
  // stops, which it checks every few tens of milliseconds.
  bool Ready(short events, Clock::time_point deadline) const {
    for (;;) {
      if (listening_ == INVALID_SOCKET) return false;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{sock_, events, 0};
      const int n = poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 50)));
      if (n > 0) return true;  // an error or a hang-up too: the read or write tells which
      if (n < 0 && errno != EINTR) return false;
    }
  }
  void Address(bool peer, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(sock_, any, &length) : getsockname(sock_, any, &length)) != 0) return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(any, length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(service);
    }
  }

  const int sock_;
  const std::atomic<socket_t>& listening_;
  char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Clock::time_point readBy_;
  Clock::time_point writeBy_;
  std::size_t readLeft_ = 0;
  bool answering_ = false;
  int status_ = 0;
};

// cpp-httplib's server with a bound on its connections, each read and written as Connection does.
// It takes over the connection's handling as cpp-httplib's own TLS server does, and leaves the
// requests themselves to cpp-httplib.
class BoundedServer final : public httplib::Server {
 public:
  BoundedServer() {
    new_task_queue = [] { return new httplib::ThreadPool(kConnections + kSpareWorkers); };
    set_payload_max_length(kBodyLimit);
    // What the answers' Keep-Alive header tells; Connection keeps to it.
    set_keep_alive_max_count(kRequestsPerConnection);
    set_keep_alive_timeout(std::chrono::seconds(kIdleTime).count());
  }
  // After binding. cpp-httplib listens with a backlog of 5: a burst of connections (a browser
  // opens six at once) had its handshakes dropped, each tried again a second later.
  void WidenBacklog() { ::listen(svr_sock_, 128); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    Connection connection(sock, svr_sock_);
    if (open_.fetch_add(1) >= kConnections) {
      static const std::string body =
          ErrorBody("the page has too many connections open; try again in a moment");
      connection.TurnAway(
          "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
          "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body);
    } else {
      for (std::size_t served = 0; served < kRequestsPerConnection && connection.AwaitRequest();
           ++served) {
        connection.BeginRequest();
        bool closed = false;
        const bool last = served + 1 == kRequestsPerConnection;
        if (!process_request(connection, last, closed, nullptr) || closed ||
            !connection.Reusable()) {
          break;
        }
      }
      connection.Linger();
    }
    --open_;
    close(sock);
    return true;
  }

  std::atomic<int> open_{0};
};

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
  // A picture is fetched by an <img>, which carries no header of the page's.
  const bool pageFile =
      req.method == "GET" && (std::any_of(std::begin(kPageFiles), std::end(kPageFiles),
                                          [&](auto& page) { return req.path == page.path; }) ||
                              std::regex_match(req.path, kPicturePath));
  if (!pageFile && !crypto::ConstantTimeEqual(req.get_header_value(kTokenHeader), token)) {
    return "no page token: only the page served here may ask; reload it";
  }
  return std::nullopt;
}

// The action's body as the scenario steps it stands for (a list, or one step), or nullopt after
// refusing it. `members` are the body's members, every one a text, none other allowed.
std::optional<std::vector<ScenarioStep>> ReadAction(
    const httplib::Request& req, httplib::Response& res, const std::vector<std::string>& members,
    const std::function<std::optional<Json>(const Json&)>& written) {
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
  // What is typed replaces a field's whole text; a longer text is refused rather than cut, so a
  // field never holds less than the player meant.
  if (body.contains("text") &&
      body["text"].get_ref<const std::string&>().size() > kTypedTextLimit) {
    Refuse(res, 413,
           "the text is longer than " + std::to_string(kTypedTextLimit) + " bytes, a field's most");
    return std::nullopt;
  }
  const std::optional<Json> steps = written(body);
  if (!steps) {
    Refuse(res, 400, "no such action " + ViewServer::Quoted(body.begin()->get<std::string>()));
    return std::nullopt;
  }
  std::vector<ScenarioStep> read;
  for (const Json& one : steps->is_array() ? *steps : Json::array({*steps})) {
    auto step = ParseStep(one);
    if (!step) {
      Refuse(res, 400, step.error().message);
      return std::nullopt;
    }
    read.push_back(std::move(*step));
  }
  return read;
}

// The names of the pictures in the folder: NAME of each NAME.svg that may be asked for.
Json PictureNames(const std::string& folder) {
  Json names = Json::array();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string path = "/pictures/" + entry.path().filename().string();
    if (entry.is_regular_file(ec) && std::regex_match(path, kPicturePath)) {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

}  // namespace

ViewServer::ViewServer(std::string pageFolder, std::string picturesFolder)
    : pageFolder_(std::move(pageFolder)),
      picturesFolder_(std::move(picturesFolder)),
      token_(crypto::ToHex(crypto::RandomBytes(16))),
      http_(std::make_unique<BoundedServer>()) {}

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

engine::Result<void> ViewServer::Start(int port) {
  if (token_.empty()) return engine::Error{engine::ErrorCode::Io, "no random token for the page"};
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
    // Before the body is read: one without a length would be read to its end, however long.
    if (req.has_header("Transfer-Encoding") ||
        (req.method == "POST" && req.get_header_value_count("Content-Length") != 1)) {
      Refuse(res, 411, "a body comes whole, with one Content-Length");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.get_header_value<std::uint64_t>("Content-Length") > kBodyLimit) {
      Refuse(res, 413, "the body is larger than " + std::to_string(kBodyLimit) + " bytes");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  for (const PageFile& page : kPageFiles) {
    http.Get(page.path, [this, &page](const httplib::Request&, httplib::Response& res) {
      auto file = engine::ReadLocalFile(pageFolder_ + "/" + page.file, engine::kResourceFileLimit);
      if (!file)
        return Refuse(res, 500, std::string("the page's file ") + page.file + " is missing");
      std::string text = std::move(*file);
      if (const auto mark = text.find(kTokenMark); mark != std::string::npos) {
        text.replace(mark, kTokenMark.size(), token_);
      }
      res.set_header("Cache-Control", "no-store");
      res.set_content(text, page.type);
    });
  }
  http.Get("/pictures", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(PictureNames(picturesFolder_).dump(), "application/json");
  });
  http.Get(R"(/pictures/([a-z0-9_]{1,64})\.svg)",
           [this](const httplib::Request& req, httplib::Response& res) {
             const std::string name = req.matches[1];
             auto file = engine::ReadLocalFile(picturesFolder_ + "/" + name + ".svg",
                                               engine::kResourceFileLimit);
             if (!file) return Refuse(res, 404, "no picture " + Quoted(name));
             res.set_header("Content-Security-Policy", kPicturePolicy);
             res.set_content(std::move(*file), kPictureType);
           });
  http.Get("/scenes", [](const httplib::Request&, httplib::Response& res) {
    Json names = Json::array();
    for (const engine::SceneEntry& scene : GameScenes())
      names.push_back(scene.name);
    res.set_content(names.dump(), "application/json");
  });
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
    if (version_ <= after && !stopping_) {
      // Each wait holds a connection for seconds; a few pages need only a few.
      if (waiting_ >= kNewsWaiters) {
        lock.unlock();
        return Refuse(res, 429, "too many requests wait for news at once; try again in a moment");
      }
      ++waiting_;
      published_.wait_for(lock, kNewsWait, [&] { return stopping_ || version_ > after; });
      --waiting_;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content("{\"version\":" + std::to_string(version_) + ",\"state\":" + state_ + "}",
                    "application/json");
  });
  using Written = std::function<std::optional<Json>(const Json&)>;
  auto action = [this](std::vector<std::string> members, Written written) {
    return [this, members, written](const httplib::Request& req, httplib::Response& res) {
      auto steps = ReadAction(req, res, members, written);
      if (!steps) return;
      const Answer answer = Submit(std::move(*steps));
      if (answer.status != 200) return Refuse(res, answer.status, answer.message);
      res.set_content("{\"ok\":true}", "application/json");
    };
  };
  http.Post("/tap", action({"object"}, [](const Json& b) -> std::optional<Json> {
              return Json{{"tap", b["object"]}};
            }));
  http.Post("/type", action({"object", "text"}, [](const Json& b) -> std::optional<Json> {
              return Json{{"type", {{b["object"].get<std::string>(), b["text"]}}}};
            }));
  http.Post("/orientation", action({"name"}, [](const Json& b) -> std::optional<Json> {
              return Json{{"orientation", b["name"]}};
            }));
  http.Post("/load", action({"scene"}, [](const Json& b) -> std::optional<Json> {
              return Json{{"load", b["scene"]}};
            }));
  http.Post("/match", action({"action"}, [](const Json& b) -> std::optional<Json> {
              for (const auto& [name, steps] : kMatchActions) {
                if (b["action"] == name) return Json::parse(steps);
              }
              return std::nullopt;
            }));
  http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // Called for every refusal; only one without a message of its own is cpp-httplib's.
    if (!res.body.empty()) return;
    if (res.status == 404) {
      Refuse(res, 404, "no such page: " + req.method + " " + Quoted(req.path));
    } else if (res.status == 413) {
      Refuse(res, 413, "the body is larger than " + std::to_string(kBodyLimit) + " bytes");
    } else {
      Refuse(res, res.status, "the request does not read as one of the page's");
    }
  });

  if (port == 0) {
    port_ = http.bind_to_any_port("127.0.0.1");
  } else if (http.bind_to_port("127.0.0.1", port)) {
    port_ = port;
  }
  if (port_ <= 0) {
    return engine::Error{engine::ErrorCode::Io,
                         "cannot listen on 127.0.0.1:" + std::to_string(port)};
  }
  static_cast<BoundedServer&>(http).WidenBacklog();
  thread_ = std::thread([&http] { http.listen_after_bind(); });
  return {};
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

ViewServer::Answer ViewServer::Submit(std::vector<ScenarioStep> steps) {
  auto pending = std::make_shared<Pending>(Pending{std::move(steps), {}});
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
  for (auto& p : batch) {
    // An action's steps stop at the first that is refused.
    Answer answer;
    for (const ScenarioStep& step : p->steps) {
      answer = run(step);
      if (answer.status != 200) break;
    }
    p->answer.set_value(std::move(answer));
  }
  return batch.size();
}

}  // namespace fpsclient
