#pragma once
// The local backend: a stand-in for the operator's REST API and for the game kit's login server,
// in one program and one SQLite database, for development, the demo and end-to-end tests. It
// listens on loopback only and speaks the wire formats the client speaks.
//
// REST side: POST ApiBaseURL() + endpoint with a JSON body. A request whose record carries an
// apiKey and does not hold the right one is answered HTTP 401 with {"status":0}; a body that is
// not a JSON object HTTP 400 with {"status":0}. Every other verdict is HTTP 200 with "status".
//   - requestGameSession: status 1 = a new session, the caller is its first player and waits for
//     an opponent; status 2 = the caller joined a waiting session as its second player. Each grant
//     takes the entry fee of 20 rupees from the wallet; 0 = refused (balance, not signed in, ...).
//   - storeGameSessionData: winStatus 1 = won, 0 = lost, 2 = waiting for the opponent's result.
//     When both results are in, the finished, uncrashed player with the shorter time wins the
//     pot (both fees); when neither finished, both fees go back.
//   - gamebetactivity / gameplayactivity carry no key: "username" is the account's phone number,
//     the account must be signed in, and neither moves money (the fee is taken by
//     requestGameSession); the bet answer's gameToken is needed to report the outcome.
//   - userId: the wire carries nothing else that tells one caller from another (the API key is
//     every client's), so each login answers a fresh random number for that sign-in, and every
//     request carrying userId acts on the account signed in under it, until its logout; any other
//     number is refused with the endpoint's status 0. verifyOTP answers the account's own number,
//     which no request takes. An account keeps its 8 newest sign-ins.
//   - capturePayment: only a payment authorised (AuthorizePayment, standing in for the gateway)
//     for the account of the userId, with the same amount and amountGST in hundredths of a rupee;
//     amount - amountGST, whole rupees, is credited once.
//   - forgotPassword mails (logs) a link to a small password form served by the backend.
//   - A body nested deeper than 64 arrays or objects is refused as one that is not JSON.
// Both sides: a request whose Host header is not the backend's own loopback address and port
// ("localhost:PORT" and Options::hostNames too) is answered 421 (400 without a Host); one with an
// Origin header of another site 403; a body above 1 MiB 413. REST refusals carry {"status":0}.
// Login-server side: LoginHostPath() + "/" + script + ".php", form posts as the game sends them
// (Init, and the e-mail verification link on the Register script, are GETs).
//   - A request whose "hash" does not check is answered HTTP 403 "Invalid request hash".
//   - Refusals are the game's error codes 1 to 9 where one fits, else a short text holding none
//     of the game's markers.
//   - The sign-in reply's fields 12 and 13 are the e-mail address and the registration date;
//     field 14 is the account's purchase record (set by SetPurchases; the key/value save refuses
//     the key "purchases"), field 15 the value saved under "meta".
//   - The ban list answers "yes" for a banned account named by "name", or, for the game's check at
//     start, for an "ip" that a ban of a still banned account recorded.
//   - Ranking, Creator, Clans and Shop answer 404: no request of theirs is defined.
// One-time codes, reset keys and mails go to the log (and to the dev hooks) instead of being sent.
// A slow link (latency, bandwidth) puts both servers behind a relay that carries every connection
// as a phone's network would (backend/slow_link.h); TLS serves https with a key and certificate
// made for the run, whose PEM text is written to certificateFile for the client's caFile.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/result.h"
#include "backend/slow_link.h"

namespace fpsclient::backend {

struct Options {
  std::string host = "127.0.0.1";  // loopback only; refuse anything else
  int port = 0;                    // 0 = a free port
  // Further names a request's Host header may carry, as given or with ":PORT" (a tunnel's, say);
  // the backend's own address and "localhost" with its port are always taken.
  std::vector<std::string> hostNames;
  std::string dbPath;               // SQLite file; empty = in-memory database
  std::string apiKey;               // checked on every REST request whose record carries apiKey
  std::string loginSecretKey;       // the login server's shared secret for H(x)
  std::string gameVersion = "1.0";  // the login server's game version in the init reply
  std::vector<std::string> acceptedClientVersions = {"5"};  // REST gameVersionCheck
  std::string newVersionURL;                   // gameURL answered to an old client version
  std::map<std::string, std::string> scripts;  // URL type name -> script name (defaults below)
  int oneTimeCodeSeconds = 300;                // code lifetime
  // The time one-time codes, reset keys and verification links expire by; a test steps its own.
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
  std::function<void(const std::string&)> log;  // one line per event; default: stdout
  // Dev hooks standing in for the text message and the mail: called besides the log line.
  std::function<void(const std::string& phone, const std::string& code)> onOneTimeCode;
  std::function<void(const std::string& to, const std::string& text)> onMail;
  // The link (an IPv4 host only): its round trip; 0 with no bandwidth is loopback's, no relay.
  std::chrono::microseconds latency{0};
  std::int64_t bandwidth = 0;   // the link's bits per second each way; 0: unbounded
  bool tls = false;             // https, trusted through certificateFile
  std::string certificateFile;  // where the run's certificate goes; needed with tls
};

// What the servers carried since the start. Behind a slow link the connections are the link's.
struct Traffic {
  std::size_t requests = 0;
  std::size_t connections = 0;  // the connections the requests came on
  std::size_t flights = 0;      // over a slow link: the clients' flights of bytes (SlowLink)
  std::size_t opened = 0;       // the connections accepted in all, with a request or none
  std::size_t mostOpen = 0;     // the most connections open at once
  // The servers' own time, summed over the requests: from a request's head read to its answer
  // written (a password check's hashing, the database).
  std::chrono::steady_clock::duration answering{};
};

// A REST account as a finished registration leaves it.
struct RestAccount {
  std::string phone;
  std::string fullName;
  std::string email;
  std::string password;
  int rupees = 0;  // the wallet
};

// A login-server account as AddPlayer takes it.
struct LoginPlayer {
  std::string loginName;
  std::string nickName;
  std::string password;
  int coins = 0;
};

struct Context;

class LocalBackend {
 public:
  explicit LocalBackend(Options options);
  ~LocalBackend();  // stops the server
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  // Opens the database and listens in a background thread; returns once ready. Refuses a host
  // that is not a loopback address, an empty apiKey or loginSecretKey and TLS without a
  // certificateFile (Invalid), a second start (Conflict); a database, a port or a certificate it
  // cannot open or write is Failed.
  Result<void> Start();
  void Stop();
  int Port() const;
  std::string ApiBaseURL() const;     // "http://127.0.0.1:PORT/api/" ("https://" with TLS)
  std::string LoginHostPath() const;  // "http://127.0.0.1:PORT/game"
  Traffic Served() const;
  // Behind a slow link: its latest turns, each a client's flight and the answer's arrival
  // (SlowLink::Turns); none on loopback.
  std::vector<LinkTurn> LinkTurns() const;

  // Development tools; they open the database when the server has not been started. Arguments
  // they cannot use are Invalid, an account or ticket they do not find NotFound, a database
  // failure Failed.
  Result<void> AddAccount(const RestAccount& account);  // Conflict: the phone or e-mail is taken
  // Many accounts at once, for a swarm's players: the passwords are hashed on several threads
  // (each hash is slow on purpose) and the rows written in one transaction, so all are added or
  // none. An Invalid or Conflict names the first entry that is unusable or taken (by the database
  // or by an earlier entry), with its place in the list.
  Result<void> AddAccounts(const std::vector<RestAccount>& accounts);
  Result<void> CreditWallet(const std::string& phone, int rupees);  // Conflict: a full wallet
  Result<int> WalletBalance(const std::string& phone);
  // Stands in for the payment gateway: a deposit by the account of `phone`, authorised and waiting
  // for its capture; amount and tax in hundredths of a rupee, as the capture sends them. The
  // payment's ID.
  Result<std::string> AuthorizePayment(const std::string& phone, int amount, int tax);
  // The staff's answer to a support ticket, shown by the next ticket check.
  Result<void> ReplyToTicket(int ticketId, const std::string& reply);
  // An open support ticket from the player with the nick name: its id. Conflict when the nick
  // has one open already.
  Result<int> OpenTicket(const std::string& nick, const std::string& title,
                         const std::string& content);
  // The staff's ban of an account (status 3, a ban record without an address) and its lifting.
  Result<void> SetBanned(const std::string& loginName, bool banned);
  // Activates an account registered with e-mail verification, as its mailed link would.
  Result<void> ActivatePlayer(const std::string& loginName);
  // Conflict: the friend is listed already.
  Result<void> AddFriend(const std::string& loginName, const std::string& friendName);
  // The purchase record served in field 14 of the account's sign-in reply.
  Result<void> SetPurchases(const std::string& loginName, const std::string& purchases);
  // A login-server account that can sign in at once (no e-mail verification). Conflict: the name
  // is taken.
  Result<void> AddPlayer(const std::string& loginName, const std::string& nickName,
                         const std::string& password, int coins);
  // Many at once, as AddAccounts: all or none, the first unusable or taken name named.
  Result<void> AddPlayers(const std::vector<LoginPlayer>& players);

 private:
  struct Server;
  Result<void> OpenDatabase();

  std::unique_ptr<Context> context_;
  std::unique_ptr<Server> server_;
};

}  // namespace fpsclient::backend
