#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that misbehaves on purpose, for the transport's fault
// tests: each request it reads is answered the way the test set for it, from a plain answer to a
// connection reset mid-way. It keeps connections alive between plain answers, so a later request
// may come on a reused connection, and counts every request it has read whole.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

enum class Hostility {
  None,                 // 200 with a small JSON body, connection kept alive
  DelayPastTimeOut,     // reads the request, answers only after the test's time-out
  DropBeforeReading,    // closes the connection before reading the request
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
  // How the following requests are answered (each one read after this call).
  void Behave(Hostility h);
  // Requests read whole so far, and how many bytes of answer bodies were sent.
  int requests() const { return requests_; }
  std::size_t bodyBytesSent() const { return bodyBytesSent_; }
  // The plain answer's body.
  static constexpr const char* kBody = R"({"status":1})";
  static constexpr std::size_t kHugeBytes = 64u << 20;

 private:
  void Accept();
  void Serve(int fd);
  bool Answer(int fd, Hostility h);  // false: the connection is done

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<Hostility> hostility_{Hostility::None};
  std::atomic<int> requests_{0};
  std::atomic<std::size_t> bodyBytesSent_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<int> open_;
};

}  // namespace testing_support
