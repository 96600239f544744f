#include "backend/local_backend.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "backend/connection_workers.h"
#include "backend/context.h"
#include "backend/login_common.h"
#include "backend/login_server.h"
#include "backend/login_support.h"
#include "backend/password_hash.h"
#include "backend/rest_api.h"
#include "backend/run_certificate.h"
#include "backend/schema.h"

namespace fpsclient::backend {

namespace {

constexpr std::size_t kMaxBodyBytes = 1 << 20;
// How long a request may take to arrive, and its answer to leave, once begun.
constexpr int kReadWriteSeconds = 5;

// When the request a connection's worker serves was read: each connection has a worker thread of
// its own, which serves its requests one after another.
thread_local std::optional<std::chrono::steady_clock::time_point> t_requestRead;

std::string Lowered(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every Host header value the backend answers to: its own address and "localhost" with its port
// (bare on port 80, as clients then send it), and the names of the settings.
std::set<std::string> HostsOf(const Options& options, int port) {
  const std::string suffix = ":" + std::to_string(port);
  std::set<std::string> hosts;
  auto add = [&](const std::string& name) {
    hosts.insert(Lowered(name) + suffix);
    if (port == 80) hosts.insert(Lowered(name));
  };
  add(options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host);
  add("localhost");
  for (const std::string& name : options.hostNames) {
    hosts.insert(Lowered(name));
    add(name);
  }
  return hosts;
}

// Why the request is not for this backend; status 0 when it is. A page of another site in a
// browser reaches a loopback port too, under a name of its own that resolves here (the Host
// tells) or straight at the address with a form or a script (the browser's Origin tells; the
// client sends none, the reset page its own).
struct Misdirected {
  int status = 0;
  std::string why;
};
Misdirected CheckAddressing(const httplib::Request& req, const std::set<std::string>& hosts,
                            const std::string& scheme) {
  if (!req.has_header("Host")) return {400, "no Host header"};
  const std::string host = Lowered(req.get_header_value("Host"));
  if (hosts.count(host) == 0) return {421, "not a host of this backend: " + host.substr(0, 80)};
  if (req.has_header("Origin")) {
    const std::string origin = Lowered(req.get_header_value("Origin"));
    if (origin.rfind(scheme, 0) != 0 || hosts.count(origin.substr(scheme.size())) == 0) {
      return {403, "a request from another site: " + origin.substr(0, 80)};
    }
  }
  return {};
}

bool IsLoopback(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Runs a handler; a failure inside (a database error) becomes a 500 answer and a log line
// instead of taking the server down.
template <class F>
void Guarded(Context& context, httplib::Response& res, F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    context.Log(std::string("internal error: ") + e.what());
    res.status = 500;
    res.set_content("internal error", "text/plain");
  }
}

// The development tools promise no exceptions: a database failure becomes a Failed result.
template <class F>
auto Safely(F&& tool) -> decltype(tool()) {
  try {
    return tool();
  } catch (const std::exception& e) {
    return Error{ErrorKind::Failed, e.what()};
  }
}

Error Invalid(std::string message) {
  return {ErrorKind::Invalid, std::move(message)};
}

Error NotFound(std::string message) {
  return {ErrorKind::NotFound, std::move(message)};
}

Error Conflict(std::string message) {
  return {ErrorKind::Conflict, std::move(message)};
}

// Where a refusal of one entry of a list begins: nothing for a list of one.
std::string EntryOf(std::size_t index, std::size_t count) {
  return count == 1 ? std::string() : "entry " + std::to_string(index) + ": ";
}

// The slow password hashes of many entries, on as many threads as the machine runs at once. A
// failure (no random bytes for a salt) is thrown again on the caller's thread.
template <class Entry, class PasswordOf>
std::vector<std::string> HashPasswords(const std::vector<Entry>& entries, PasswordOf passwordOf) {
  std::vector<std::string> hashes(entries.size());
  std::atomic<std::size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto work = [&] {
    try {
      for (std::size_t i = next++; i < entries.size(); i = next++) {
        hashes[i] = HashPassword(passwordOf(entries[i]));
      }
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = entries.size();
    }
  };
  const std::size_t workers =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), entries.size());
  {
    std::vector<std::jthread> helpers;
    for (std::size_t k = 1; k < workers; ++k)
      helpers.emplace_back(work);
    work();
  }
  if (failure) std::rethrow_exception(failure);
  return hashes;
}

// The opening line's note of a slow link, so a run says what it stands for: " behind a link of
// 150 ms round trip, 1 Mbit/s each way"; nothing for loopback's own.
std::string LinkText(const LinkShape& shape) {
  if (!shape.Slow()) return "";
  char text[96];
  const double ms = static_cast<double>(shape.roundTrip.count()) / 1000;
  const double mbit = static_cast<double>(shape.bitsPerSecond) / 1e6;
  if (shape.bitsPerSecond == 0) {
    std::snprintf(text, sizeof text, " behind a link of %g ms round trip", ms);
  } else {
    std::snprintf(text, sizeof text, " behind a link of %g ms round trip, %g Mbit/s each way", ms,
                  mbit);
  }
  return text;
}

// The closing line's figures: what the run carried, how fast, and on how many connections.
std::string ClosingCounts(const Traffic& served, std::chrono::steady_clock::time_point started) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char rate[64];
  std::snprintf(rate, sizeof rate, " in %.1f s, %.0f requests a second", seconds,
                seconds > 0 ? static_cast<double>(served.requests) / seconds : 0.0);
  return std::to_string(served.requests) + " requests on " + std::to_string(served.connections) +
         " connections" + rate + "; " + std::to_string(served.opened) +
         " connections opened in all, at most " + std::to_string(served.mostOpen) + " open at once";
}

// The routes of both servers. The handlers run on the server's threads until Stop(); the
// context, the REST side and the login server outlive them.
void AddRoutes(httplib::Server& http, Context* context, RestApi* rest, LoginServer* login) {
  auto reply = [context](httplib::Response& res, auto&& handler) {
    Guarded(*context, res, [&] {
      TextReply answer = handler();
      res.status = answer.status;
      res.set_content(answer.body, answer.contentType.c_str());
    });
  };
  http.Get("/api/resetPassword", [=](const httplib::Request& req, httplib::Response& res) {
    reply(res, [&] {
      return rest->accounts().ResetPasswordPage(req.get_param_value("user"),
                                                req.get_param_value("token"));
    });
  });
  http.Post("/api/resetPassword", [=](const httplib::Request& req, httplib::Response& res) {
    reply(res, [&] {
      return rest->accounts().ResetPassword(req.get_param_value("user"),
                                            req.get_param_value("token"),
                                            req.get_param_value("password"));
    });
  });
  http.Post(R"(/api/([A-Za-z]+))", [=](const httplib::Request& req, httplib::Response& res) {
    Guarded(*context, res, [&] {
      JsonReply answer = rest->Handle(req.matches[1], req.body);
      res.status = answer.status;
      res.set_content(answer.body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace),
                      "application/json");
    });
  });
  for (bool post : {false, true}) {
    auto script = [=](const httplib::Request& req, httplib::Response& res) {
      reply(res, [&] {
        return login->Handle(post, req.matches[1], FormRequest{req.params, req.remote_addr});
      });
    };
    if (post) {
      http.Post(R"(/game/([^/]+)\.php)", script);
    } else {
      http.Get(R"(/game/([^/]+)\.php)", script);
    }
  }
}

}  // namespace

struct LocalBackend::Server {
  explicit Server(Context& context) : rest(context), login(context) {}
  std::unique_ptr<httplib::Server> served;
  std::unique_ptr<SlowLink> link;  // in front of the server, when the link is slow
  int listeningSocket = -1;
  std::thread thread;
  RestApi rest;
  LoginServer login;
  // The connections the requests came on, told apart by the client's end, for the closing line.
  std::mutex mutex;
  std::set<std::pair<std::string, int>> connections;
  std::size_t requests = 0;
  std::chrono::steady_clock::duration answering{};
  ConnectionTally tally;  // every connection accepted, with or without a request
  std::chrono::steady_clock::time_point started;
  std::set<std::string> hosts;  // the Host header values answered, lower case
  std::string scheme;           // "http://" or "https://", as an Origin of the backend's names it
};

LocalBackend::LocalBackend(Options options)
    : context_(std::make_unique<Context>(std::move(options))) {}

LocalBackend::~LocalBackend() {
  Stop();
}

Result<void> LocalBackend::OpenDatabase() {
  std::lock_guard opening(context_->openMutex);
  if (context_->db) return {};
  auto db = Database::Open(context_->options.dbPath);
  if (!db) return db.error();
  return Safely([&]() -> Result<void> {
    auto lock = (*db)->Lock();
    CreateSchema(**db);
    context_->db = std::move(*db);
    return {};
  });
}

Result<void> LocalBackend::Start() {
  Options& options = context_->options;
  if (server_) return Conflict("the backend is running already");
  if (!IsLoopback(options.host)) {
    return Invalid("refusing to listen on '" + options.host +
                   "': the local backend serves loopback only");
  }
  if (options.apiKey.empty()) return Invalid("no API key set");
  if (options.loginSecretKey.empty()) return Invalid("no login-server secret key set");
  if (auto scripts = LoginServer::CompleteScripts(options.scripts); !scripts) return scripts;
  if (options.tls && options.certificateFile.empty()) {
    return Invalid("TLS needs a file to write the run's certificate to");
  }
  const LinkShape shape{options.latency, options.bandwidth};
  if (options.latency.count() < 0 || options.bandwidth < 0) {
    return Invalid("a link's round trip and bandwidth cannot be negative");
  }
  if (auto opened = OpenDatabase(); !opened) return opened;
  auto server = std::make_unique<Server>(*context_);
  server->scheme = options.tls ? "https://" : "http://";
  if (options.tls) {
    auto certificate = RunCertificate::Make();
    if (!certificate) return certificate.error();
    if (auto written = WriteCertificate(options.certificateFile, certificate->pem); !written) {
      return written;
    }
    // The context takes its own references to the key and the certificate.
    server->served = std::make_unique<httplib::SSLServer>([&](SSL_CTX& tls) {
      return SSL_CTX_set_min_proto_version(&tls, TLS1_2_VERSION) == 1 &&
             SSL_CTX_use_certificate(&tls, certificate->certificate.get()) == 1 &&
             SSL_CTX_use_PrivateKey(&tls, certificate->key.get()) == 1;
    });
    if (!server->served->is_valid()) {
      return Error{ErrorKind::Failed, "the TLS server refused the run's certificate"};
    }
  } else {
    server->served = std::make_unique<httplib::Server>();
  }
  httplib::Server* http = server->served.get();
  // A worker for every connection at once: a kept-alive one holds its worker for its whole life.
  http->new_task_queue = [self = server.get()] { return new ConnectionWorkers(self->tally); };
  // A client keeps its connection for the whole run: the library would close it after five
  // requests or a second idle, and every new one costs a handshake. Stopping waits for open
  // connections, so clients close theirs first.
  http->set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
  http->set_keep_alive_timeout(60);
  http->set_payload_max_length(kMaxBodyBytes);
  // The library listens with a backlog of 5, which drops connections when many clients arrive
  // at once; the listening socket is caught here and given a full backlog once bound.
  http->set_socket_options([self = server.get()](int fd) {
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    self->listeningSocket = fd;
  });
  http->set_read_timeout(kReadWriteSeconds);
  http->set_write_timeout(kReadWriteSeconds);
  // Read once the port is known, before the first request.
  http->set_pre_routing_handler([context = context_.get(), self = server.get()](
                                    const httplib::Request& req, httplib::Response& res) {
    t_requestRead = std::chrono::steady_clock::now();
    const Misdirected refused = CheckAddressing(req, self->hosts, self->scheme);
    if (refused.status == 0) return httplib::Server::HandlerResponse::Unhandled;
    context->Log("refused " + req.method + " " + req.path.substr(0, 80) + ": " + refused.why);
    res.status = refused.status;
    if (req.path.rfind("/api/", 0) == 0 && req.path != "/api/resetPassword") {
      res.set_content(R"({"status":0})", "application/json");
    } else {
      res.set_content(refused.why, "text/plain; charset=utf-8");
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  AddRoutes(*http, context_.get(), &server->rest, &server->login);
  // The library logs a request once its answer is written.
  http->set_logger([self = server.get()](const httplib::Request& req, const httplib::Response&) {
    const auto written = std::chrono::steady_clock::now();
    std::lock_guard lock(self->mutex);
    self->connections.emplace(req.remote_addr, req.remote_port);
    ++self->requests;
    if (t_requestRead) self->answering += written - *std::exchange(t_requestRead, std::nullopt);
  });

  // Small answers leave at once instead of waiting for the relay's acknowledgement.
  http->set_tcp_nodelay(true);
  // Behind a link the server takes any port: the one asked for is the link's.
  const int asked = shape.Slow() ? 0 : options.port;
  int port = asked == 0 ? http->bind_to_any_port(options.host)
                        : (http->bind_to_port(options.host, asked) ? asked : -1);
  if (port <= 0) {
    return Error{ErrorKind::Failed,
                 "cannot listen on " + options.host + ":" + std::to_string(options.port)};
  }
  if (server->listeningSocket >= 0) ::listen(server->listeningSocket, SOMAXCONN);
  if (shape.Slow()) {
    // Clients reach the servers only through the link: its port is the backend's.
    server->link = std::make_unique<SlowLink>(shape, port);
    auto relayed = server->link->Start(options.host, options.port);
    if (!relayed) return relayed.error();
    port = *relayed;
  }
  context_->port = port;
  server->hosts = HostsOf(options, port);
  std::string host =
      options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  context_->origin = server->scheme + host + ":" + std::to_string(port);
  server->started = std::chrono::steady_clock::now();
  server->thread = std::thread([http] { http->listen_after_bind(); });
  while (!http->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server_ = std::move(server);
  context_->Log("local backend listening on " + context_->origin + LinkText(shape));
  return {};
}

void LocalBackend::Stop() {
  if (server_) {
    // The link's connections end first, so the server does not wait for its clients to close.
    if (server_->link) server_->link->Stop();
    server_->served->stop();
    if (server_->thread.joinable()) server_->thread.join();
    const std::string served = ClosingCounts(Served(), server_->started);
    server_.reset();
    context_->Log("local backend stopped (" + served + ")");
  }
  // Closing a file's connection folds the write-ahead log into it; an in-memory database stays
  // for a later Start().
  std::lock_guard closing(context_->openMutex);
  if (!context_->options.dbPath.empty()) context_->db.reset();
}

int LocalBackend::Port() const {
  return context_->port;
}

Traffic LocalBackend::Served() const {
  if (!server_) return {};
  std::lock_guard lock(server_->mutex);
  return {server_->requests,
          server_->connections.size(),
          server_->link ? server_->link->Stats().flights : 0,
          server_->tally.opened,
          server_->tally.mostOpen,
          server_->answering};
}

std::vector<LinkTurn> LocalBackend::LinkTurns() const {
  if (!server_ || !server_->link) return {};
  return server_->link->Turns();
}

std::string LocalBackend::ApiBaseURL() const {
  return context_->origin + "/api/";
}

std::string LocalBackend::LoginHostPath() const {
  return context_->origin + "/game";
}

Result<void> LocalBackend::AddAccount(const RestAccount& account) {
  return AddAccounts({account});
}

Result<void> LocalBackend::AddAccounts(const std::vector<RestAccount>& accounts) {
  std::vector<RestAccount> rows;
  rows.reserve(accounts.size());
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    RestAccount& row = rows.emplace_back(accounts[i]);
    row.phone = Trimmed(row.phone);
    row.fullName = Trimmed(row.fullName);
    row.email = Trimmed(row.email);
    if (row.phone.empty() || row.fullName.empty() || row.password.empty() ||
        !LooksLikeEmail(row.email) || row.rupees < 0) {
      return Invalid(EntryOf(i, accounts.size()) +
                     "a phone number, a full name, an e-mail address and a password are needed");
    }
  }
  if (rows.empty()) return {};
  if (auto opened = OpenDatabase(); !opened) return opened;
  return Safely([&]() -> Result<void> {
    const std::vector<std::string> hashes =
        HashPasswords(rows, [](const RestAccount& row) { return row.password; });
    Database& db = *context_->db;
    Transaction tx(db);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RestAccount& row = rows[i];
      Statement(db,
                "INSERT OR IGNORE INTO rest_users (phone, full_name, email, password_hash, wallet) "
                "VALUES (?, ?, ?, ?, ?)",
                row.phone, row.fullName, row.email, hashes[i], row.rupees)
          .Run();
      if (db.Changes() != 1) {
        return Conflict(EntryOf(i, rows.size()) + "the phone number '" + row.phone +
                        "' or its e-mail address is taken");
      }
    }
    tx.Commit();
    if (rows.size() == 1) {
      context_->Log("api: account added for " + rows[0].phone + " with Rs. " +
                    std::to_string(rows[0].rupees));
    } else {
      context_->Log("api: " + std::to_string(rows.size()) + " accounts added");
    }
    return {};
  });
}

Result<void> LocalBackend::CreditWallet(const std::string& phone, int rupees) {
  if (rupees <= 0) return Invalid("the amount must be a positive number of rupees");
  if (auto opened = OpenDatabase(); !opened) return opened;
  std::string number = Trimmed(phone);
  return Safely([&]() -> Result<void> {
    Database& db = *context_->db;
    auto lock = db.Lock();
    Statement(db, "UPDATE rest_users SET wallet = wallet + ? WHERE phone = ? AND wallet <= ? - ?",
              rupees, number, INT32_MAX, rupees)
        .Run();
    if (db.Changes() != 1) {
      const std::string why = "no account with the phone number '" + number + "', or a full wallet";
      if (Statement(db, "SELECT 1 FROM rest_users WHERE phone = ?", number).Next()) {
        return Conflict(why);
      }
      return NotFound(why);
    }
    context_->Log("wallet of " + number + " credited with Rs. " + std::to_string(rupees));
    return {};
  });
}

Result<int> LocalBackend::WalletBalance(const std::string& phone) {
  if (auto opened = OpenDatabase(); !opened) return opened.error();
  const std::string number = Trimmed(phone);
  return Safely([&]() -> Result<int> {
    auto lock = context_->db->Lock();
    Statement s(*context_->db, "SELECT wallet FROM rest_users WHERE phone = ?", number);
    if (!s.Next()) return NotFound("no account with the phone number '" + number + "'");
    return static_cast<int>(s.Int(0));
  });
}

Result<std::string> LocalBackend::AuthorizePayment(const std::string& phone, int amount, int tax) {
  if (tax < 0 || tax >= amount || (amount - tax) % 100 != 0) {
    return Invalid("the amount less its tax must be a positive number of whole rupees");
  }
  if (auto opened = OpenDatabase(); !opened) return opened.error();
  const std::string number = Trimmed(phone);
  const std::string paymentId = "pay_" + RandomToken().substr(0, 14);
  return Safely([&]() -> Result<std::string> {
    auto lock = context_->db->Lock();
    Statement(*context_->db,
              "INSERT INTO authorized_payments (payment_id, user_id, amount, amount_gst) "
              "SELECT ?, id, ?, ? FROM rest_users WHERE phone = ?",
              paymentId, amount, tax, number)
        .Run();
    if (context_->db->Changes() != 1) {
      return NotFound("no account with the phone number '" + number + "'");
    }
    context_->Log("payment " + paymentId + " of Rs. " + std::to_string((amount - tax) / 100) +
                  " authorised for " + number);
    return paymentId;
  });
}

Result<void> LocalBackend::AddPlayer(const std::string& loginName, const std::string& nickName,
                                     const std::string& password, int coins) {
  return AddPlayers({{loginName, nickName, password, coins}});
}

Result<void> LocalBackend::AddPlayers(const std::vector<LoginPlayer>& players) {
  for (std::size_t i = 0; i < players.size(); ++i) {
    const LoginPlayer& p = players[i];
    if (!IsValidName(p.loginName) || !IsValidName(p.nickName) || p.password.empty() ||
        p.coins < 0) {
      return Invalid(EntryOf(i, players.size()) +
                     "a name, a nick name and a password are needed (no \"|\" or \"/\")");
    }
  }
  if (players.empty()) return {};
  if (auto opened = OpenDatabase(); !opened) return opened;
  return Safely([&]() -> Result<void> {
    const std::vector<std::string> hashes =
        HashPasswords(players, [](const LoginPlayer& p) { return p.password; });
    Database& db = *context_->db;
    Transaction tx(db);
    for (std::size_t i = 0; i < players.size(); ++i) {
      const LoginPlayer& p = players[i];
      Statement(db,
                "INSERT OR IGNORE INTO login_accounts (name, nick, password_hash, email, active, "
                "kills, deaths, score, coins, ip) VALUES (?, ?, ?, 'none', 1, 0, 0, 0, ?, '')",
                p.loginName, p.nickName, hashes[i], p.coins)
          .Run();
      if (db.Changes() != 1) {
        return Conflict(EntryOf(i, players.size()) + "the name '" + p.loginName + "' is taken");
      }
    }
    tx.Commit();
    if (players.size() == 1) {
      context_->Log("login: account registered for " + players[0].loginName);
    } else {
      context_->Log("login: " + std::to_string(players.size()) + " accounts registered");
    }
    return {};
  });
}

Result<void> LocalBackend::ReplyToTicket(int ticketId, const std::string& reply) {
  if (auto opened = OpenDatabase(); !opened) return opened;
  return Safely([&] { return LoginSupport(*context_).Reply(ticketId, reply); });
}

Result<int> LocalBackend::OpenTicket(const std::string& nick, const std::string& title,
                                     const std::string& content) {
  if (auto opened = OpenDatabase(); !opened) return opened.error();
  return Safely([&] { return LoginSupport(*context_).Open(nick, title, content); });
}

Result<void> LocalBackend::SetBanned(const std::string& loginName, bool banned) {
  if (auto opened = OpenDatabase(); !opened) return opened;
  return Safely([&]() -> Result<void> {
    Database& db = *context_->db;
    Transaction tx(db);
    Statement find(db, "SELECT id FROM login_accounts WHERE name = ?", loginName);
    if (!find.Next()) return NotFound("no account '" + loginName + "'");
    const std::int64_t id = find.Int(0);
    Statement(db, "UPDATE login_accounts SET status = ? WHERE id = ?", banned ? 3 : 0, id).Run();
    if (banned) {
      Statement(db,
                "INSERT INTO bans (account_id, reason, ip, banned_by) VALUES (?, 'staff', '', "
                "'Staff')",
                id)
          .Run();
    } else {
      Statement(db, "DELETE FROM bans WHERE account_id = ?", id).Run();
    }
    tx.Commit();
    context_->Log("login: account " + loginName + (banned ? " banned" : " unbanned") +
                  " by the staff");
    return {};
  });
}

Result<void> LocalBackend::ActivatePlayer(const std::string& loginName) {
  if (auto opened = OpenDatabase(); !opened) return opened;
  return Safely([&]() -> Result<void> {
    auto lock = context_->db->Lock();
    Statement(*context_->db, "UPDATE login_accounts SET active = 1 WHERE name = ?", loginName)
        .Run();
    if (context_->db->Changes() != 1) return NotFound("no account '" + loginName + "'");
    context_->Log("login: account " + loginName + " activated by the staff");
    return {};
  });
}

Result<void> LocalBackend::AddFriend(const std::string& loginName, const std::string& friendName) {
  if (!IsValidName(friendName)) {
    return Invalid("a friend's name may not be empty or hold '|' or '/'");
  }
  if (auto opened = OpenDatabase(); !opened) return opened;
  return Safely([&]() -> Result<void> {
    Database& db = *context_->db;
    auto lock = db.Lock();
    Statement(db,
              "INSERT OR IGNORE INTO login_friends (account_id, friend_name) "
              "SELECT id, ? FROM login_accounts WHERE name = ?",
              friendName, loginName)
        .Run();
    if (db.Changes() == 1) return {};
    const std::string why = "no account '" + loginName + "', or the friend is listed already";
    if (Statement(db, "SELECT 1 FROM login_accounts WHERE name = ?", loginName).Next()) {
      return Conflict(why);
    }
    return NotFound(why);
  });
}

Result<void> LocalBackend::SetPurchases(const std::string& loginName,
                                        const std::string& purchases) {
  if (purchases.find('|') != std::string::npos) {
    return Invalid("a purchase record may not hold '|'");
  }
  if (auto opened = OpenDatabase(); !opened) return opened;
  return Safely([&]() -> Result<void> {
    auto lock = context_->db->Lock();
    Statement(*context_->db,
              "INSERT INTO login_values (account_id, key, value) "
              "SELECT id, 'purchases', ? FROM login_accounts WHERE name = ? "
              "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value",
              purchases, loginName)
        .Run();
    if (context_->db->Changes() == 1) return {};
    return NotFound("no account '" + loginName + "'");
  });
}

}  // namespace fpsclient::backend
