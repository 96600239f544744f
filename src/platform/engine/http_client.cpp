#include "fpsclient/platform/engine/http_client.h"

#include <curl/curl.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/scheduler.h"
#include "fpsclient/platform/engine/trust_store.h"

namespace fpsclient::engine {
namespace {

struct CurlGlobal {
  CurlGlobal() : result(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
  ~CurlGlobal() {
    if (result == CURLE_OK) curl_global_cleanup();
  }
  CURLcode result;
};

CURLcode EnsureCurl() {
  static CurlGlobal global;
  return global.result;
}

const std::string kSetUpFailed = "The HTTP client could not be set up: ";

// Whether connections can share the process's trust stores: libcurl speaks TLS through this
// OpenSSL, whose stores it can then be handed; and where the system's trust is, as libcurl was
// built to look for it.
struct SharedTrust {
  bool usable = false;
  detail::TrustSource system;
};

const SharedTrust& Trust() {
  static const SharedTrust trust = [] {
    SharedTrust t;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const std::string ours = "OpenSSL/" + std::to_string(OPENSSL_VERSION_MAJOR) + ".";
    t.usable = info && info->ssl_version && std::string_view(info->ssl_version).starts_with(ours);
    if (CURL* easy = curl_easy_init()) {
      char* file = nullptr;
      char* folder = nullptr;
      curl_easy_getinfo(easy, CURLINFO_CAINFO, &file);
      curl_easy_getinfo(easy, CURLINFO_CAPATH, &folder);
      if (file) t.system.file = file;
      if (folder) t.system.folder = folder;
      curl_easy_cleanup(easy);
    }
    if (t.system.file.empty() && t.system.folder.empty()) {
      t.system = {X509_get_default_cert_file(), X509_get_default_cert_dir()};
    }
    return t;
  }();
  return trust;
}

// Called by libcurl with each new TLS connection's context, before its handshake.
CURLcode UseTrustStore(CURL*, void* context, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

WebErrorKind KindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return WebErrorKind::TimeOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return WebErrorKind::Tls;
    default:
      return WebErrorKind::Connection;
  }
}

}  // namespace

// The body, up to the request's limit; one byte past it ends the transfer as a failure.
size_t HttpClient::Collect(char* data, size_t size, size_t count, void* request) {
  auto* r = static_cast<WebRequest*>(request);
  const std::size_t n = size * count;
  if (n > r->maxBytes_ - r->text_.size()) {
    r->tooLarge_ = true;
    return 0;
  }
  r->text_.append(data, n);
  return n;
}

// Each header line of the answer. The blank line ends a header block; a status line begins one
// (an interim 1xx answer has a block of its own).
size_t HttpClient::CollectHeader(char* data, size_t size, size_t count, void* request) {
  auto* r = static_cast<WebRequest*>(request);
  const std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") {
    r->headersEnded_ = true;
  } else if (line.rfind("HTTP/", 0) == 0) {
    r->headersEnded_ = false;
  }
  return size * count;
}

namespace {

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  return host.rfind("127.", 0) == 0 &&
         std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || std::isdigit(c); });
}

struct Refusal {
  WebErrorKind kind = WebErrorKind::None;
  std::string why;
};

// Why the address may not be fetched; kind None when it may, with hostKey its scheme://host:port.
Refusal Check(const std::string& url, bool allowCleartext, std::string& hostKey) {
  CURLU* u = curl_url();
  Refusal refusal;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  // The scheme first: a URL of another scheme may have no host at all (file:///...).
  if (!u || curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    refusal = {WebErrorKind::Connection, "Malformed URL: " + url};
  } else if (std::string(scheme) != "https" && std::string(scheme) != "http") {
    refusal = {WebErrorKind::RefusedByPolicy, "Unsupported URL scheme: " + std::string(scheme)};
  } else if (curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    refusal = {WebErrorKind::Connection, "Malformed URL: " + url};
  } else if (std::string(scheme) == "http" && !allowCleartext && !IsLoopbackHost(host)) {
    refusal = {
        WebErrorKind::RefusedByPolicy,
        "Cleartext HTTP to " + std::string(host) +
            " is not permitted (use https, or set allowCleartext in the deployment settings)"};
  } else if (curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    hostKey = std::string(scheme) + "://" + host + ":" + port;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(u);
  return refusal;
}

}  // namespace

// Counts the sockets libcurl opens and closes per host. They are made as libcurl would, and kept
// from programs the game starts.
struct SocketHooks {
  static curl_socket_t Open(void* request, curlsocktype, curl_sockaddr* address) {
    auto* r = static_cast<WebRequest*>(request);
    const int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0) return CURL_SOCKET_BAD;
    if (r->client_ && r->host_) {
      std::vector<detail::HostEntry*>& sockets = r->client_->sockets_;
      if (sockets.size() <= std::size_t(fd)) sockets.resize(std::size_t(fd) + 1);
      sockets[fd] = r->host_;
      ++r->host_->second.open;
      ++r->host_->second.pool->open;
    }
    return fd;
  }
  static int Close(void* self, curl_socket_t fd) {
    auto* client = static_cast<HttpClient*>(self);
    if (std::size_t(fd) < client->sockets_.size() && client->sockets_[fd]) {
      detail::HostEntry* host = std::exchange(client->sockets_[fd], nullptr);
      --host->second.open;
      --host->second.pool->open;
      client->Forget(host);
    }
    return close(fd);
  }
};

std::string ExchangeKey(std::string_view method, std::string_view url) {
  std::size_t path = url.find("://");
  path = path == std::string_view::npos ? 0 : url.find_first_of("/?#", path + 3);
  std::string_view rest = path == std::string_view::npos ? "" : url.substr(path);
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string key;
  key.reserve(method.size() + 1 + std::max<std::size_t>(rest.size(), 1));
  key.append(method).append(" ").append(rest.empty() ? "/" : rest);
  return key;
}

const char* WebErrorKindName(WebErrorKind kind) {
  switch (kind) {
    case WebErrorKind::RefusedByPolicy:
      return "refused by policy";
    case WebErrorKind::Connection:
      return "connection";
    case WebErrorKind::TimeOut:
      return "time-out";
    case WebErrorKind::Tls:
      return "TLS";
    case WebErrorKind::HttpStatus:
      return "HTTP status";
    default:
      return "none";
  }
}

WebRequest::WebRequest(Made, std::string method, std::string url, std::string body)
    : method_(std::move(method)), url_(std::move(url)), body_(std::move(body)) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_shared<WebRequest>(Made{}, "GET", std::move(url), std::string());
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body,
                                             std::string contentType) {
  auto r = std::make_shared<WebRequest>(Made{}, "POST", std::move(url), std::move(body));
  r->SetRequestHeader("Content-Type", std::move(contentType));
  return r;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, const WebForm& form) {
  return Post(std::move(url), form.Encode(), "application/x-www-form-urlencoded");
}

WebRequest::~WebRequest() {
  // A finished request has nothing left in its client, which may be gone with its engine.
  if (done_) return;
  if (client_ && waitingToStart_) client_->Unqueue(this);
  if (client_ && easy_) client_->Abandon(this);
  if (client_) std::erase(client_->refused_, this);
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  headerName_ = std::move(name);
  headerValue_ = std::move(value);
}

WebRequest::SendAwaiter WebRequest::Send() {
  // The awaiter shares ownership, so `co_await WebRequest::Get(url)->Send()` keeps it alive.
  return SendAwaiter{shared_from_this()};
}

void WebRequest::Start(Engine& engine, detail::Waiter w) {
  if (!started_) {
    started_ = true;
    engine.http().Queue(this);
  }
  waiter_ = std::move(w);
  if (done_ && client_) client_->scheduler_.AddReady(waiter_);
}

HttpClient::HttpClient(Scheduler& scheduler, Log& log, HttpOptions options)
    : scheduler_(scheduler), log_(log), options_(std::move(options)) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (CURLcode global = EnsureCurl(); global != CURLE_OK) {
    setupError_ = kSetUpFailed + curl_easy_strerror(global);
  } else if (epoll_ < 0) {
    setupError_ = kSetUpFailed + std::strerror(errno);
  } else if (Result<detail::Pool*> first = AddPool(); !first) {
    setupError_ = first.error().message;
  }
  if (!setupError_.empty()) log_.Write(LogLevel::Error, setupError_);
}

HttpClient::~HttpClient() {
  for (WebRequest* r : std::vector<WebRequest*>(active_.begin(), active_.end()))
    Abandon(r);
  for (WebRequest* r : refused_)
    r->client_ = nullptr;
  for (WebRequest* r : waiting_) {
    r->client_ = nullptr;
    r->waitingToStart_ = false;
  }
  // Every handle goes before any pool: closing a cached connection counts it off its pool.
  for (auto& pool : pools_)
    curl_multi_cleanup(pool->multi);
  if (epoll_ >= 0) close(epoll_);
}

Result<detail::Pool*> HttpClient::AddPool() {
  auto pool = std::make_unique<detail::Pool>();
  pool->client = this;
  pool->index = static_cast<std::uint32_t>(pools_.size());
  pool->multi = curl_multi_init();
  if (!pool->multi) return Error{ErrorCode::Io, kSetUpFailed + "no libcurl multi handle"};
  CURLM* multi = pool->multi;
  CURLMcode set = curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &HttpClient::OnSocket);
  if (set == CURLM_OK) set = curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, pool.get());
  if (set == CURLM_OK) set = curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &HttpClient::OnTimer);
  if (set == CURLM_OK) set = curl_multi_setopt(multi, CURLMOPT_TIMERDATA, pool.get());
  if (set == CURLM_OK) {
    set = curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxConnectionsPerHost);
  }
  if (set != CURLM_OK) {
    curl_multi_cleanup(multi);
    return Error{ErrorCode::Io, kSetUpFailed + curl_multi_strerror(set)};
  }
  pools_.push_back(std::move(pool));
  return pools_.back().get();
}

// An exchange that may reuse a connection goes where one to its host is idle. Under a per-host
// limit a host keeps to one handle, since libcurl holds the limit per handle. Otherwise new
// connections fill one handle at a time, so a frame's starts meet at most one of libcurl's walks.
Result<detail::Pool*> HttpClient::PoolFor(const std::string& hostKey, Delivery delivery) {
  const bool limited = options_.maxConnectionsPerHost > 0;
  detail::Pool* room = nullptr;
  for (auto& pool : pools_) {
    if (const auto it = pool->hosts.find(hostKey); it != pool->hosts.end()) {
      const detail::HostUse& use = it->second;
      if (limited || (delivery == Delivery::Repeatable && use.open > use.inFlight)) {
        return pool.get();
      }
    }
    if (!room && std::max(pool->open, pool->inFlight) < options_.connectionsPerMulti) {
      room = pool.get();
    }
  }
  if (room) return room;
  return AddPool();
}

void HttpClient::Refuse(WebRequest* r, WebErrorKind kind, std::string why) {
  r->errorKind_ = kind;
  r->error_ = std::move(why);
  refused_.push_back(r);
  Told(*r);
}

void HttpClient::Queue(WebRequest* r) {
  if (options_.onExchange) r->asked_ = std::chrono::steady_clock::now();
  r->client_ = this;
  r->queued_ = waiting_.insert(waiting_.end(), r);
  r->waitingToStart_ = true;
}

void HttpClient::Unqueue(WebRequest* r) {
  holdUntil_.reset();  // the next frame looks at the oldest again
  waiting_.erase(r->queued_);
  r->waitingToStart_ = false;
}

// A start (a handle, and a connect for a new connection) costs tens of microseconds and more
// with many connections open, so asking for thousands at once would stall the frame that does
// it. Each frame starts the oldest waiting ones while the frame's socket work, timers and starts
// fit in the budget, judging the next start by the last one, and at least one. The socket work
// counts because most of it is the previous frame's starts completing their connects.
// The time-out counts from the start, not from the asking, so waiting for a turn never fails an
// exchange that would have succeeded; every frame starts one at least, so each still ends.
void HttpClient::StartWaiting(std::chrono::steady_clock::time_point until) {
  using Clock = std::chrono::steady_clock;
  auto now = Clock::now();
  do {
    const auto before = now;
    WebRequest* r = waiting_.front();
    // Those asked after it wait too: exchanges start in the order asked.
    if (HoldForReuse(r, now)) return;
    Unqueue(r);
    Start(r);
    // The connect runs here rather than with the other timed work, so the budget covers it.
    int running = 0;
    if (r->easy_) curl_multi_socket_action(r->pool_->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    now = Clock::now();
    lastStart_ = now - before;
  } while (!waiting_.empty() && now + lastStart_ < until);
}

// A kept connection spares a new one its set-up (TCP and TLS: two round trips and more), but
// HTTP/1.1 carries one exchange at a time, so reusing a busy one means waiting for its answer.
// The wait is worth it while that answer is expected (the host's last exchange's time from the
// busy one's start) sooner than a new connection would be up, and it is cut off once it has
// lasted a set-up: a slow answer then holds back the next exchange by no more than the set-up
// its wait hoped to save. An AtMostOnce exchange never waits: it goes on a connection of its own.
bool HttpClient::HoldForReuse(WebRequest* r, std::chrono::steady_clock::time_point now) {
  using Clock = std::chrono::steady_clock;
  holdUntil_.reset();
  if (r->delivery_ != Delivery::Repeatable || !setupError_.empty()) return false;
  if (r->hostKey_.empty() &&
      Check(r->url_, options_.allowCleartext, r->hostKey_).kind != WebErrorKind::None) {
    return false;
  }
  const detail::HostUse* use = nullptr;
  for (auto& pool : pools_) {
    const auto it = pool->hosts.find(r->hostKey_);
    if (it == pool->hosts.end()) continue;
    // An idle connection is reused at once.
    if (it->second.open > it->second.inFlight) return false;
    if (!it->second.repeatable.empty() && it->second.setUp > Clock::duration::zero()) {
      use = &it->second;
    }
  }
  if (!use || use->exchange <= Clock::duration::zero()) return false;
  const Clock::duration setUp = use->setUp;
  if (setUp < std::chrono::duration<double>(options_.reuseWaitMinSetUpSeconds)) return false;
  // At the per-host limit libcurl itself queues the exchange for the first connection free.
  const long limit = options_.maxConnectionsPerHost;
  if (limit > 0 && use->inFlight >= limit) return false;
  // The busy exchange expected to end first: the oldest on a kept connection, or the oldest on a
  // new one, which has the set-up to go through as well.
  auto soonest = Clock::time_point::max();
  bool kept = false, fresh = false;
  for (WebRequest* busy : use->repeatable) {
    bool& seen = busy->freshConnection_ ? fresh : kept;
    if (seen) continue;
    seen = true;
    soonest = std::min(soonest, busy->startedAt_ + use->exchange +
                                    (busy->freshConnection_ ? setUp : Clock::duration::zero()));
    if (kept && fresh) break;
  }
  if (!r->heldSince_) {
    if (soonest - now >= setUp) return false;
    r->heldSince_ = now;
  }
  if (now - *r->heldSince_ >= setUp) return false;
  holdUntil_ = *r->heldSince_ + setUp;
  return true;
}

void HttpClient::Learn(WebRequest* r, int curlCode) {
  if (!r->host_ || curlCode != CURLE_OK) return;
  CURL* easy = static_cast<CURL*>(r->easy_);
  long connects = 0;
  curl_off_t connected = 0, secured = 0, sending = 0, total = 0;  // microseconds from the start
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
  curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
  curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &secured);
  curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &sending);
  curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &total);
  detail::HostUse& use = r->host_->second;
  if (connects > 0) use.setUp = std::chrono::microseconds(std::max(connected, secured));
  if (total > sending) use.exchange = std::chrono::microseconds(total - sending);
}

void HttpClient::Start(WebRequest* r) {
  r->client_ = this;
  r->heldSince_.reset();
  if (!setupError_.empty()) return Refuse(r, WebErrorKind::Connection, setupError_);
  std::string hostKey = std::move(r->hostKey_);
  r->hostKey_.clear();
  if (hostKey.empty()) {
    if (Refusal refusal = Check(r->url_, options_.allowCleartext, hostKey);
        refusal.kind != WebErrorKind::None) {
      if (refusal.kind == WebErrorKind::RefusedByPolicy) log_.Write(LogLevel::Warning, refusal.why);
      return Refuse(r, refusal.kind, std::move(refusal.why));
    }
  }
  const bool secure = hostKey.starts_with("https://") && Trust().usable;
  if (secure && !trustStore_) {
    const detail::TrustSource source =
        options_.caFile.empty() ? Trust().system : detail::TrustSource{options_.caFile, ""};
    Result<X509_STORE*> store = detail::TrustStoreFor(source);
    if (!store) return Refuse(r, WebErrorKind::Tls, store.error().message);
    trustStore_ = *store;
  }
  CURL* easy = curl_easy_init();
  if (!easy) return Refuse(r, WebErrorKind::Connection, kSetUpFailed + "no libcurl handle");
  CURLcode set = CURLE_OK;
  auto option = [&](CURLoption name, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(easy, name, value);
  };
  option(CURLOPT_URL, r->url_.c_str());
  option(CURLOPT_PROTOCOLS_STR, "http,https");
  option(CURLOPT_NOSIGNAL, 1L);
  r->maxBytes_ = options_.maxResponseBytes;
  option(CURLOPT_WRITEFUNCTION, &HttpClient::Collect);
  option(CURLOPT_WRITEDATA, r);
  option(CURLOPT_HEADERFUNCTION, &HttpClient::CollectHeader);
  option(CURLOPT_HEADERDATA, r);
  r->errorBuffer_ = std::make_unique<char[]>(CURL_ERROR_SIZE);
  option(CURLOPT_ERRORBUFFER, r->errorBuffer_.get());
  option(CURLOPT_PRIVATE, r);
  // No Accept-Encoding and no decoding: a small compressed answer could inflate without bound.
  option(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // An announced length past the limit fails before any of the body is read.
  option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->maxBytes_));
  Result<detail::Pool*> pool = PoolFor(hostKey, r->delivery_);
  if (!pool) {
    curl_easy_cleanup(easy);
    return Refuse(r, WebErrorKind::Connection, pool.error().message);
  }
  r->freshConnection_ = true;
  if (r->delivery_ == Delivery::AtMostOnce) {
    // libcurl repeats a request only when a reused connection dies under it.
    option(CURLOPT_FRESH_CONNECT, 1L);
    option(CURLOPT_FORBID_REUSE, 1L);
  } else if (NoneIdle(**pool, hostKey)) {
    // libcurl looks through every connection to the host for an idle one, which costs a frame
    // hundreds of microseconds per start with thousands open.
    option(CURLOPT_FRESH_CONNECT, 1L);
  } else {
    const auto it = (*pool)->hosts.find(hostKey);
    r->freshConnection_ = it == (*pool)->hosts.end() || it->second.open <= it->second.inFlight;
  }
  option(CURLOPT_OPENSOCKETFUNCTION, &SocketHooks::Open);
  option(CURLOPT_OPENSOCKETDATA, r);
  option(CURLOPT_CLOSESOCKETFUNCTION, &SocketHooks::Close);
  option(CURLOPT_CLOSESOCKETDATA, this);
  option(CURLOPT_TIMEOUT_MS,
         static_cast<long>(std::max(1.0, std::ceil(options_.timeoutSeconds * 1000))));
  if (secure) {
    // libcurl loads no file of its own; the connection takes the shared store.
    option(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    option(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    option(CURLOPT_SSL_CTX_FUNCTION, &UseTrustStore);
    option(CURLOPT_SSL_CTX_DATA, static_cast<void*>(trustStore_));
  } else if (!options_.caFile.empty()) {
    // The bundle replaces the system's trust: libcurl would also look in the system's certificate
    // folder it was built with.
    option(CURLOPT_CAINFO, options_.caFile.c_str());
    option(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (r->method_ == "POST") {
    option(CURLOPT_POST, 1L);
    option(CURLOPT_POSTFIELDS, r->body_.data());
    option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body_.size()));
  }
  // libcurl would add "Expect: 100-continue" to larger bodies; it only costs a round trip.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  if (headers && !r->headerName_.empty()) {
    curl_slist* more =
        curl_slist_append(headers, (r->headerName_ + ": " + r->headerValue_).c_str());
    if (!more) {
      curl_slist_free_all(headers);
      headers = nullptr;
    }
  }
  if (!headers && set == CURLE_OK) set = CURLE_OUT_OF_MEMORY;
  option(CURLOPT_HTTPHEADER, headers);
  std::string failed;
  detail::HostEntry& host = *(*pool)->hosts.try_emplace(hostKey).first;
  host.second.pool = *pool;
  ++host.second.inFlight;
  ++(*pool)->inFlight;
  r->host_ = &host;
  r->pool_ = *pool;
  if (r->delivery_ == Delivery::Repeatable) {
    r->startedAt_ = std::chrono::steady_clock::now();
    r->repeatableAt_ = host.second.repeatable.insert(host.second.repeatable.end(), r);
  }
  if (set != CURLE_OK) {
    failed = curl_easy_strerror(set);
  } else if (CURLMcode added = curl_multi_add_handle((*pool)->multi, easy); added != CURLM_OK) {
    failed = curl_multi_strerror(added);
  }
  if (!failed.empty()) {
    Release(r);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return Refuse(r, WebErrorKind::Connection, kSetUpFailed + failed);
  }
  r->easy_ = easy;
  r->headers_ = headers;
  r->inFlightAt_ = active_.insert(active_.end(), r);
}

bool HttpClient::NoneIdle(const detail::Pool& pool, const std::string& hostKey) const {
  const auto it = pool.hosts.find(hostKey);
  if (it == pool.hosts.end()) return true;
  const detail::HostUse& use = it->second;
  // Beyond the per-host limit an exchange waits for a connection of the few allowed, and the
  // search is short.
  const long limit = options_.maxConnectionsPerHost;
  return use.open <= use.inFlight && (limit <= 0 || use.inFlight < limit);
}

void HttpClient::Release(WebRequest* r) {
  if (!r->host_) return;
  if (r->delivery_ == Delivery::Repeatable) r->host_->second.repeatable.erase(r->repeatableAt_);
  --r->host_->second.inFlight;
  --r->host_->second.pool->inFlight;
  Forget(r->host_);
  r->host_ = nullptr;
  r->pool_ = nullptr;
}

void HttpClient::Forget(detail::HostEntry* host) {
  if (host->second.open != 0 || host->second.inFlight != 0) return;
  std::unordered_map<std::string, detail::HostUse>& hosts = host->second.pool->hosts;
  hosts.erase(hosts.find(host->first));
}

void HttpClient::Abandon(WebRequest* r) {
  curl_multi_remove_handle(r->pool_->multi, r->easy_);
  Release(r);
  curl_easy_cleanup(static_cast<CURL*>(r->easy_));
  curl_slist_free_all(static_cast<curl_slist*>(r->headers_));
  r->easy_ = nullptr;
  r->headers_ = nullptr;
  r->client_ = nullptr;
  active_.erase(r->inFlightAt_);
}

void HttpClient::Finish(WebRequest* r, int curlCode) {
  CURL* easy = static_cast<CURL*>(r->easy_);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r->responseCode_);
  if (r->tooLarge_ || curlCode == CURLE_FILESIZE_EXCEEDED) {
    Fail(r, "The answer is larger than " + std::to_string(r->maxBytes_) + " bytes");
    std::string().swap(r->text_);
  } else if (curlCode == CURLE_OK && !r->headersEnded_) {
    // libcurl counts a status line followed by a closed connection as a whole answer.
    Fail(r, "The answer ended inside its header block");
  } else if (curlCode == CURLE_OK && r->responseCode_ >= 300 && r->responseCode_ < 400) {
    Fail(r, "HTTP/1.1 " + std::to_string(r->responseCode_) + ": a redirect, which is not followed");
  } else if (curlCode != CURLE_OK) {
    r->networkError_ = true;
    r->errorKind_ = KindOf(CURLcode(curlCode));
    r->error_ = r->errorBuffer_[0] ? r->errorBuffer_.get() : curl_easy_strerror(CURLcode(curlCode));
  } else if (r->responseCode_ >= 400) {
    r->httpError_ = true;
    r->errorKind_ = WebErrorKind::HttpStatus;
    r->error_ = "HTTP/1.1 " + std::to_string(r->responseCode_);
  }
  Learn(r, curlCode);
  curl_multi_remove_handle(r->pool_->multi, easy);
  Release(r);
  curl_easy_cleanup(easy);
  curl_slist_free_all(static_cast<curl_slist*>(r->headers_));
  r->easy_ = nullptr;
  r->headers_ = nullptr;
  r->done_ = true;
  active_.erase(r->inFlightAt_);
  Told(*r);
  if (r->waiter_.handle) scheduler_.AddReady(r->waiter_);
}

void HttpClient::Told(const WebRequest& r) const {
  if (!options_.onExchange) return;
  ExchangeEnd end;
  end.method = r.method_;
  end.url = r.url_;
  end.kind = r.errorKind_;
  end.status = r.responseCode_;
  end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.asked_).count();
  options_.onExchange(end);
}

void HttpClient::Fail(WebRequest* r, std::string why) {
  r->networkError_ = true;
  r->errorKind_ = WebErrorKind::Connection;
  r->error_ = std::move(why);
}

void HttpClient::ReadFinished() {
  for (auto& pool : pools_) {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(pool->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      WebRequest* r = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
      if (r) Finish(r, msg->data.result);
    }
  }
}

// Whatever grows with the exchanges in flight (sockets ready at once, pools whose timers fall due
// together, exchanges asked together) is cut where the frame's budget ends and goes on in the next
// frames. Both budgets count from the frame's start.
void HttpClient::Drive() {
  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  auto budget = [began](double seconds) {
    return began + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(std::max(0.0, seconds)));
  };
  if (!active_.empty()) {
    const auto until = budget(options_.socketBudgetSeconds);
    DriveTimers(DriveSockets(until), until);
    ReadFinished();
  }
  if (!waiting_.empty()) StartWaiting(budget(options_.startBudgetSeconds));
  CompleteRefused();
}

void HttpClient::CompleteRefused() {
  std::vector<WebRequest*> refused;
  refused.swap(refused_);
  for (WebRequest* r : refused) {
    // Refused, or not set up: the request fails once, here, as if its exchange had failed.
    r->networkError_ = true;
    r->done_ = true;
    if (r->waiter_.handle) scheduler_.AddReady(r->waiter_);
  }
}

// The ready sockets in the order the poller has them, as many as fit in the budget judged by the
// last one, and one at least. Those not asked for stay first in the level-triggered poller's
// list, so the next frame begins with them.
std::chrono::steady_clock::time_point HttpClient::DriveSockets(
    std::chrono::steady_clock::time_point until) {
  using Clock = std::chrono::steady_clock;
  constexpr int kMaxEvents = 128;
  auto now = Clock::now();
  int room = kMaxEvents;
  if (lastEvent_ > Clock::duration::zero()) {
    room = static_cast<int>(std::clamp<Clock::rep>((until - now) / lastEvent_, 1, kMaxEvents));
  }
  epoll_event events[kMaxEvents];
  const int n = epoll_wait(epoll_, events, room, 0);
  int running = 0;
  // One costlier than the last may end the budget early: the rest go to the end of the list.
  for (int i = 0; i < n && (i == 0 || now + lastEvent_ < until); ++i) {
    int mask = 0;
    if (events[i].events & EPOLLIN) mask |= CURL_CSELECT_IN;
    if (events[i].events & EPOLLOUT) mask |= CURL_CSELECT_OUT;
    if (events[i].events & (EPOLLERR | EPOLLHUP)) mask |= CURL_CSELECT_ERR;
    const std::uint64_t key = events[i].data.u64;
    curl_multi_socket_action(pools_[key >> 32]->multi,
                             static_cast<curl_socket_t>(key & 0xffffffffu), mask, &running);
    const auto before = std::exchange(now, Clock::now());
    lastEvent_ = now - before;
  }
  return now;
}

// Each multi handle's timer runs what fell due in it: time-outs, and the checks libcurl makes on
// its connections. With many handles their timers may fall due in one frame; the earliest due go
// first, each at most once a frame, and the rest stay due for the next.
std::chrono::steady_clock::time_point HttpClient::DriveTimers(
    std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point until) {
  using Clock = std::chrono::steady_clock;
  std::vector<detail::Pool*>& due = duePools_;
  due.clear();
  for (auto& pool : pools_) {
    if (pool->timerDue && now >= *pool->timerDue) due.push_back(pool.get());
  }
  std::sort(due.begin(), due.end(), [](const detail::Pool* a, const detail::Pool* b) {
    return *a->timerDue < *b->timerDue;
  });
  int running = 0;
  for (std::size_t i = 0; i < due.size() && (i == 0 || now + lastTimer_ < until); ++i) {
    due[i]->timerDue.reset();
    curl_multi_socket_action(due[i]->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    const auto before = std::exchange(now, Clock::now());
    lastTimer_ = now - before;
  }
  return now;
}

void HttpClient::Wait(double maxSeconds) {
  if (!refused_.empty() || active_.empty()) return;
  double wait = maxSeconds;
  const auto now = std::chrono::steady_clock::now();
  if (holdUntil_) {
    wait = std::min(wait, std::max(0.0, std::chrono::duration<double>(*holdUntil_ - now).count()));
  }
  for (auto& pool : pools_) {
    if (!pool->timerDue) continue;
    const double due = std::chrono::duration<double>(*pool->timerDue - now).count();
    wait = std::min(wait, std::max(0.0, due));
  }
  epoll_event event;
  epoll_wait(epoll_, &event, 1, static_cast<int>(std::ceil(wait * 1000)));
}

int HttpClient::OnSocket(void*, int fd, int what, void* self, void* socketData) {
  auto* pool = static_cast<detail::Pool*>(self);
  HttpClient* client = pool->client;
  epoll_event ev{};
  // The event names the multi handle as well as the socket.
  ev.data.u64 = std::uint64_t{pool->index} << 32 | static_cast<std::uint32_t>(fd);
  if (what == CURL_POLL_REMOVE) {
    epoll_ctl(client->epoll_, EPOLL_CTL_DEL, fd, nullptr);
    curl_multi_assign(pool->multi, fd, nullptr);
    return 0;
  }
  ev.events = (what & CURL_POLL_IN ? unsigned(EPOLLIN) : 0u) |
              (what & CURL_POLL_OUT ? unsigned(EPOLLOUT) : 0u);
  if (socketData) {
    if (epoll_ctl(client->epoll_, EPOLL_CTL_MOD, fd, &ev) != 0) return -1;
  } else {
    if (epoll_ctl(client->epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) return -1;
    curl_multi_assign(pool->multi, fd, pool);  // marks the socket as known
  }
  // -1 above makes libcurl fail the transfers on that socket, which then finish as failures.
  return 0;
}

int HttpClient::OnTimer(void*, long timeoutMs, void* self) {
  auto* pool = static_cast<detail::Pool*>(self);
  if (timeoutMs < 0) {
    pool->timerDue.reset();
  } else {
    pool->timerDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  }
  return 0;
}

}  // namespace fpsclient::engine
