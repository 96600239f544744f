#pragma once
// Web requests on libcurl multi handles, driven once per frame without blocking. Connections are
// kept alive and reused per host; TLS peers are verified; every exchange has a time-out, counted
// from its start, reported as a failed exchange. Exchanges start in the order they were asked, as
// many per frame as fit in a small time budget; one to a host whose connections are all busy may
// wait a little for one of them (HttpOptions::reuseWaitMinSetUpSeconds). Only http and https are
// spoken, and plain http only to a loopback address unless the settings allow cleartext; a request
// refused so logs why.

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/platform/engine/task.h"
#include "fpsclient/platform/engine/waiter.h"
#include "fpsclient/platform/engine/web_form.h"

struct x509_store_st;  // OpenSSL's store of trusted certificates

namespace fpsclient::engine {

class Engine;
class Scheduler;
class HttpClient;
class Log;
class WebRequest;

// Why an exchange failed, for tests and logs; the game reads the flags and texts.
enum class WebErrorKind { None, RefusedByPolicy, Connection, TimeOut, Tls, HttpStatus };
const char* WebErrorKindName(WebErrorKind kind);  // "none", "refused by policy", ...

// An exchange that ended: answered (any status), failed, refused or timed out; not one abandoned
// by its owner before it ended.
struct ExchangeEnd {
  std::string_view method;  // "GET", "POST"
  std::string_view url;     // as asked, its query too: see ExchangeKey
  WebErrorKind kind = WebErrorKind::None;
  long status = 0;     // the answer's status; 0 when none came
  double seconds = 0;  // from the moment it was asked (sent, or waiting for its turn)
};
// Hears each exchange that ends, inside the frame that marks it ended (or the HttpClient::Drive
// that does), on the engine's thread; it may only read what it is told.
using ExchangeObserver = std::function<void(const ExchangeEnd&)>;
// "METHOD /path" of an exchange: no host, and no query or fragment, which may hold secrets.
std::string ExchangeKey(std::string_view method, std::string_view url);

struct HttpOptions {
  double timeoutSeconds = 30;
  std::string caFile;  // a PEM bundle to trust instead of the system's
  bool allowCleartext = false;
  long maxConnectionsPerHost = 8;
  // An answer whose body grows past this fails as soon as it does (a connection error).
  std::size_t maxResponseBytes = 32u << 20;
  // Time a frame's work on ready sockets and on libcurl's timers that fell due may take. What is
  // left waits for later frames: a ready socket stays ready, a due timer due. Each frame handles
  // one ready socket and one due timer at least, so every exchange still ends.
  double socketBudgetSeconds = 0.001;
  // Time a frame's socket work and starts of exchanges (handles, connects) may take; the rest
  // start in later frames, in order, and each frame starts at least one.
  double startBudgetSeconds = 0.001;
  // A repeatable exchange to a host whose open connections are all busy waits for one to come
  // free instead of opening another, while the busy exchange should end sooner than a new
  // connection's set-up (the host's last, as libcurl timed its TCP and TLS) would take, and never
  // longer than that set-up. Only set-ups of at least this long are worth the wait: a nearer peer
  // has a new connection up before the next frame could reuse the busy one.
  double reuseWaitMinSetUpSeconds = 0.005;
  // Connections one libcurl multi handle holds before new ones go to another. When a transfer
  // starts, at most once a second, libcurl walks every connection of its multi handle looking for
  // dead ones; with thousands on one handle that walk alone took a frame milliseconds.
  long connectionsPerMulti = 500;
  // Every exchange that ends; none: nothing is timed or told.
  ExchangeObserver onExchange;
};

// Whether the HTTP library may send a request again by itself. It does so, once, when a kept-alive
// connection dies after the server read the request; for a request that moves money or credits
// the player that would count twice, so such a request goes on a connection of its own, and
// fails rather than being sent again.
enum class Delivery { Repeatable, AtMostOnce };

namespace detail {
struct Pool;
// The sockets open to one host on one multi handle and the exchanges in flight to it there: when
// every socket may be in use, no connection can be idle, so a new exchange skips libcurl's search
// for one to reuse.
struct HostUse {
  int open = 0;
  int inFlight = 0;
  Pool* pool = nullptr;
  // Measured on its finished exchanges: the last new connection's set-up, and the last
  // exchange's time from sending its request to the end of its answer (zero: none yet).
  std::chrono::steady_clock::duration setUp{}, exchange{};
  // Repeatable exchanges in flight, oldest first: those whose connections will come free.
  std::list<WebRequest*> repeatable;
};
using HostEntry = std::pair<const std::string, HostUse>;  // scheme://host:port and its use

// One libcurl multi handle, with its own cache of connections and its own timer.
struct Pool {
  HttpClient* client = nullptr;
  void* multi = nullptr;
  std::uint32_t index = 0;  // its place in the client, which the poller's events carry
  std::optional<std::chrono::steady_clock::time_point> timerDue;
  std::unordered_map<std::string, HostUse> hosts;
  int open = 0;  // sockets
  int inFlight = 0;
};
}  // namespace detail

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  struct Made {  // only the makers below construct a request
    explicit Made() = default;
  };

 public:
  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                          std::string contentType);
  static std::shared_ptr<WebRequest> PostForm(std::string url, const WebForm& form);

  WebRequest(Made, std::string method, std::string url, std::string body);
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();  // an exchange still in flight is abandoned

  // The one extra request header (a second call replaces the first).
  void SetRequestHeader(std::string name, std::string value);
  // Before Send; Repeatable unless set.
  void SetDelivery(Delivery delivery) { delivery_ = delivery; }
  Delivery delivery() const { return delivery_; }

  struct SendAwaiter {
    std::shared_ptr<WebRequest> request;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      detail::WaitOn(h, [r = request](Engine& e, detail::Waiter w) { r->Start(e, std::move(w)); });
    }
    void await_resume() const noexcept {}
  };
  // co_await the result to send the request on the awaiting task's engine and wait for it; the
  // task resumes in a frame after the one in which the exchange completed.
  SendAwaiter Send();

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }
  const std::string& body() const { return body_; }

  bool isDone() const { return done_; }
  // No usable answer: connection, TLS, time-out, and answers that are not whole (a header block
  // that never ended, a body shorter than its length or longer than the limit) or that redirect
  // (redirects are not followed). Answers are taken as sent: no encoding is asked for or undone.
  bool isNetworkError() const { return networkError_; }
  bool isHttpError() const { return httpError_; }  // an answer with status 400 or above
  long responseCode() const { return responseCode_; }
  const std::string& text() const { return text_; }  // the answer's body
  const std::string& error() const { return error_; }
  WebErrorKind errorKind() const { return errorKind_; }

 private:
  friend class HttpClient;
  friend struct SocketHooks;
  void Start(Engine& engine, detail::Waiter w);

  std::string method_, url_, body_, headerName_, headerValue_;
  HttpClient* client_ = nullptr;
  void* easy_ = nullptr;
  void* headers_ = nullptr;
  detail::Pool* pool_ = nullptr;       // while in flight
  detail::HostEntry* host_ = nullptr;  // while in flight
  detail::Waiter waiter_;
  std::list<WebRequest*>::iterator queued_;        // its place among those waiting to start
  std::list<WebRequest*>::iterator inFlightAt_;    // its place among those in flight
  std::list<WebRequest*>::iterator repeatableAt_;  // among its host's, when Repeatable
  std::string hostKey_;  // scheme://host:port, once its address is checked
  std::chrono::steady_clock::time_point startedAt_;
  std::optional<std::chrono::steady_clock::time_point> heldSince_;  // waiting for a connection
  bool freshConnection_ = false;  // started with no idle connection to its host
  bool waitingToStart_ = false;
  bool started_ = false, done_ = false, networkError_ = false, httpError_ = false;
  WebErrorKind errorKind_ = WebErrorKind::None;
  Delivery delivery_ = Delivery::Repeatable;
  std::size_t maxBytes_ = 0;
  bool headersEnded_ = false, tooLarge_ = false;
  long responseCode_ = 0;
  std::string text_, error_;
  std::unique_ptr<char[]> errorBuffer_;          // libcurl's words on a failure, while in flight
  std::chrono::steady_clock::time_point asked_;  // when its client has an observer
};

class HttpClient {
 public:
  HttpClient(Scheduler& scheduler, Log& log, HttpOptions options);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  const HttpOptions& options() const { return options_; }

  // Socket work that is ready, time-outs, and finished exchanges; never blocks.
  void Drive();
  // Blocks until a socket is ready or libcurl has timed work, at most maxSeconds.
  void Wait(double maxSeconds);
  std::size_t pending() const { return active_.size() + refused_.size() + waiting_.size(); }
  // Exchanges asked for that wait for a later frame's start budget; none while the oldest waits
  // for a busy connection to its host to come free (the next frame may not start any).
  std::size_t waiting() const { return holdUntil_ ? 0 : waiting_.size(); }
  // libcurl multi handles made so far (one more each time the others hold connectionsPerMulti).
  std::size_t multiHandles() const { return pools_.size(); }
  // Readable when a socket of an exchange is ready, for a program that waits on many clients at
  // once and then calls Drive (between frames too: the exchanges it ends resume in the next).
  int pollDescriptor() const { return epoll_; }

 private:
  friend class WebRequest;
  void Queue(WebRequest* r);
  void Unqueue(WebRequest* r);
  void StartWaiting(std::chrono::steady_clock::time_point until);
  // Whether the oldest waiting exchange should wait for a connection to its host to come free.
  bool HoldForReuse(WebRequest* r, std::chrono::steady_clock::time_point now);
  // Takes the set-up and exchange times of a finished exchange for its host.
  static void Learn(WebRequest* r, int curlCode);
  void Start(WebRequest* r);
  // Completes the request as a failure in the next Drive, without sending it.
  void Refuse(WebRequest* r, WebErrorKind kind, std::string why);
  void Abandon(WebRequest* r);
  void Finish(WebRequest* r, int curlCode);
  // Marks a finished exchange whose answer cannot be used as a failed connection.
  static void Fail(WebRequest* r, std::string why);
  // Tells the observer, if there is one, that the exchange ended.
  void Told(const WebRequest& r) const;
  static size_t Collect(char* data, size_t size, size_t count, void* request);
  static size_t CollectHeader(char* data, size_t size, size_t count, void* request);
  void ReadFinished();
  // Each returns the time it stopped at.
  std::chrono::steady_clock::time_point DriveSockets(std::chrono::steady_clock::time_point until);
  std::chrono::steady_clock::time_point DriveTimers(std::chrono::steady_clock::time_point now,
                                                    std::chrono::steady_clock::time_point until);
  void CompleteRefused();
  static int OnSocket(void* easy, int fd, int what, void* self, void* socketData);
  static int OnTimer(void* multi, long timeoutMs, void* self);
  friend struct SocketHooks;  // libcurl's open and close socket callbacks (http_client.cpp)
  // The multi handle a new exchange to the host goes to, made when none has room; the error
  // says why libcurl could not make one.
  Result<detail::Pool*> PoolFor(const std::string& hostKey, Delivery delivery);
  Result<detail::Pool*> AddPool();
  bool NoneIdle(const detail::Pool& pool, const std::string& hostKey) const;
  void Release(WebRequest* r);           // the exchange is out of flight
  void Forget(detail::HostEntry* host);  // once nothing is open or in flight to it

  Scheduler& scheduler_;
  Log& log_;
  HttpOptions options_;
  int epoll_;
  std::string setupError_;  // why the client cannot send anything, when it cannot
  std::vector<std::unique_ptr<detail::Pool>> pools_;
  std::list<WebRequest*> active_;            // in flight
  std::vector<WebRequest*> refused_;         // completed with an error in the next Drive
  std::list<WebRequest*> waiting_;           // asked for, not yet started, oldest first
  std::vector<detail::HostEntry*> sockets_;  // by descriptor: the host of each open socket
  // What the last of each kind of a frame's work took: the guess at what the next one will.
  std::chrono::steady_clock::duration lastStart_{}, lastEvent_{}, lastTimer_{};
  std::vector<detail::Pool*>
      duePools_;  // a frame's pools whose timers fell due, kept for its memory
  // The process's shared store its https connections are verified against, once found.
  x509_store_st* trustStore_ = nullptr;
  // While the oldest waiting exchange is held for a connection: when the hold ends at the latest.
  std::optional<std::chrono::steady_clock::time_point> holdUntil_;
};

}  // namespace fpsclient::engine
