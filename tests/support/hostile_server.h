#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that misbehaves on purpose, for the transport's fault
// tests: each request it reads is answered the way the test set for it, from a plain answer to a
// connection reset mid-way. It keeps connections alive between plain answers, so a later request
// may come on a reused connection, and counts every request it has read whole. A behaviour may be
// set for one path only, so a screen's other requests get their plain answers meanwhile; the plain
// answer's body may be set per path too.

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fpsclient::testing_support {

enum class Hostility {
  None,                 // 200 with the path's body (a small JSON one by default), kept alive
  DelayPastTimeOut,     // reads the request, answers only after the test's time-out
  DropBeforeReading,    // closes the connection before reading the request (for one path: once
                        // its head names that path, so it is not counted)
  DropAfterReading,     // reads the request, closes without a byte of answer
  Reset,                // reads the request, resets the connection
  TruncatedBody,        // a Content-Length of 100 and 10 bytes, then closes
  SlowEndlessBody,      // a body of no stated length, one byte every 50 ms, never ending
  StatusLineThenClose,  // "HTTP/1.1 200 OK\r\n" and closes: the header block never ends
  ServerError,          // 500 with a JSON body
  OversizedBody,        // 200 with a body of 64 MiB, sent as fast as the client reads
  CompressedBody,       // 200, "Content-Encoding: gzip": 64 MiB of zeros squeezed into 64 KiB
  WrongContentType,     // 200 with the JSON body labelled text/html
  InvalidUtf8,          // 200 with a JSON body whose text holds bytes that are not UTF-8
  Http10Close,          // an HTTP/1.0 answer without Content-Length, ended by closing
  Redirect,             // 302 to another path of the same server
};

const char* HostilityName(Hostility h);

class HostileServer {
 public:
  HostileServer();
  ~HostileServer();

  std::string Url(const std::string& path = "/") const;
  // How the following requests are answered (each one read after this call): every path that
  // has no behaviour of its own, or only requests to `path` (exact, without the query).
  void Behave(Hostility h);
  void Behave(Hostility h, const std::string& path);
  // The body of the plain answer to requests to `path` (kBody until set).
  void Answer(const std::string& path, std::string body);
  // Requests read whole so far, in all or to one path, and how many bytes of answer bodies were
  // sent.
  int requests() const { return requests_; }
  int requests(const std::string& path) const;
  std::size_t bodyBytesSent() const { return bodyBytesSent_; }
  // The plain answer's body.
  static constexpr const char* kBody = R"({"status":1})";
  static constexpr std::size_t kHugeBytes = 64u << 20;

 private:
  void Accept();
  void Serve(int fd);
  Hostility HostilityFor(const std::string& path) const;
  std::string BodyFor(const std::string& path) const;
  bool Answer(int fd, Hostility h, const std::string& path);  // false: the connection is done

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<Hostility> hostility_{Hostility::None};
  std::atomic<int> requests_{0};
  std::atomic<std::size_t> bodyBytesSent_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<int> open_;
  std::map<std::string, Hostility> pathHostility_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, int> pathRequests_;
};

}  // namespace fpsclient::testing_support
