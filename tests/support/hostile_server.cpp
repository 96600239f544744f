/*
 * Runs a small HTTP server on loopback that answers well or badly on demand, to test how a client
 * copes. One thread accepts connections and gives each its own thread, which reads a request,
 * picks the behaviour for its path and answers until an answer ends the connection. The test's
 * thread sets behaviours and bodies while these run, so the maps and lists are shared under
 * mutex_. Waits are short or cut off by a shutdown, which lets the destructor join every thread.
 */
#include "support/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace fpsclient::testing_support {
namespace {

// The longest a waiting thread goes without looking at stopping_ again.
constexpr int kPollMs = 20;

// A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has
// gone into a false result; without it SIGPIPE would end the test process.
bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Gzipped(std::size_t zeros) {
  z_stream z{};
  // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  const std::string chunk(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  // For 2.5 MiB of zeros the rounds take 1, 1 and 0.5 MiB. The same chunk is fed each time, so the
  // input never has to exist in full.
  for (std::size_t left = zeros; left > 0 || z.avail_in > 0;) {
    if (z.avail_in == 0) {
      const std::size_t n = std::min(left, chunk.size());
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
      z.avail_in = static_cast<uInt>(n);
      left -= n;
    }
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      // The count left was lowered before this call, so the last chunk already sees 0 and finishes
      // the stream.
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// Squeezed once per process, before any exchange is timed.
const std::string& Bomb() {
  static const std::string bomb = Gzipped(HostileServer::kHugeBytes);
  return bomb;
}

// Each line in extra must bring its own line end, as the final one added here closes the header
// block. The length is only what the client is told; TruncatedBody declares more than it sends.
std::string Head(const char* status, const std::string& extra, std::size_t length) {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(length) +
         "\r\n" + extra + "\r\n";
}

}  // namespace

const char* HostilityName(Hostility h) {
  switch (h) {
    case Hostility::None:
      return "plain answer";
    case Hostility::DelayPastTimeOut:
      return "delay past the time-out";
    case Hostility::DropBeforeReading:
      return "drop before reading";
    case Hostility::DropAfterReading:
      return "drop after reading";
    case Hostility::Reset:
      return "reset";
    case Hostility::TruncatedBody:
      return "truncated body";
    case Hostility::SlowEndlessBody:
      return "never-ending slow body";
    case Hostility::StatusLineThenClose:
      return "status line then close";
    case Hostility::ServerError:
      return "500 with body";
    case Hostility::OversizedBody:
      return "oversized body";
    case Hostility::CompressedBody:
      return "compressed body not asked for";
    case Hostility::WrongContentType:
      return "wrong content type";
    case Hostility::InvalidUtf8:
      return "invalid UTF-8";
    case Hostility::Http10Close:
      return "HTTP/1.0 close";
    case Hostility::Redirect:
      return "redirect";
  }
  return "?";
}

HostileServer::HostileServer() {
  Bomb();
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one, and getsockname reads it back for Url.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error("the hostile server cannot listen");
  }
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses the listening socket at once.
  acceptor_ = std::thread([this] { Accept(); });
}

HostileServer::~HostileServer() {
  stopping_ = true;
  // The acceptor is joined first, so no connection can be added while the lists below are walked.
  acceptor_.join();
  {
    // Shutting the sockets down wakes threads stuck in a send to a client that doesn't read. The
    // lock must be released before the joins, because Serve takes it on its way out.
    std::lock_guard lock(mutex_);
    for (int fd : open_)
      ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : connections_)
    t.join();
  ::close(listener_);
}

std::string HostileServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HostileServer::Behave(Hostility h) {
  // Holds for paths without a behaviour of their own, and reaches open connections with their next
  // request.
  hostility_ = h;
}

void HostileServer::Behave(Hostility h, const std::string& path) {
  std::lock_guard lock(mutex_);
  pathHostility_[path] = h;
}

// The body is used only while the path's behaviour is None; the other behaviours send their own or
// the default one.
void HostileServer::Answer(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  bodies_[path] = std::move(body);
}

int HostileServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = pathRequests_.find(path);
  return it == pathRequests_.end() ? 0 : it->second;
}

Hostility HostileServer::HostilityFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = pathHostility_.find(path);
  return it == pathHostility_.end() ? hostility_.load() : it->second;
}

std::string HostileServer::BodyFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(path);
  return it == bodies_.end() ? std::string(kBody) : it->second;
}

void HostileServer::Accept() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Held until both lists are updated; the new thread needs the same lock before it does
    // anything, so its socket is listed by then.
    std::lock_guard lock(mutex_);
    open_.push_back(fd);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void HostileServer::Serve(int fd) {
  // Outlives a single request, so bytes of a following one that arrive early are kept for the next
  // round.
  std::string buffer;
  char chunk[65536];
  bool open = true;
  while (open && !stopping_) {
    {
      // Without behaviours per path, the connection goes before a byte of the request is read.
      std::lock_guard lock(mutex_);
      if (hostility_ == Hostility::DropBeforeReading && pathHostility_.empty()) break;
    }
    // One request: the header block, then as many body bytes as its Content-Length says.
    std::size_t end = buffer.find("\r\n\r\n");
    std::size_t length = 0;
    if (end != std::string::npos) {
      std::string head = buffer.substr(0, end);
      // Header names may come in any case. For "Content-Length: 12" the number is read from 15
      // characters on, past the colon, and stoul skips the space.
      std::transform(head.begin(), head.end(), head.begin(), ::tolower);
      if (auto at = head.find("content-length:"); at != std::string::npos) {
        length = std::stoul(head.substr(at + 15));
      }
    }
    // With the header block ending at 80 and a length of 12, the request is complete at 80 + 4 +
    // 12 = 96 bytes.
    if (end == std::string::npos || buffer.size() < end + 4 + length) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) <= 0) continue;
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      // Zero means that the client closed its side, a negative value that the read failed.
      if (n <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    // "POST /game/login.php?x=1 HTTP/1.1": the path ends at the query or the space.
    const std::size_t from = buffer.find(' ') + 1;
    const std::string path = buffer.substr(from, buffer.find_first_of(" ?", from) - from);
    const Hostility h = HostilityFor(path);
    // Reached when behaviours per path exist, as the path is known only after reading. The dropped
    // request is not counted.
    if (h == Hostility::DropBeforeReading) break;
    buffer.erase(0, end + 4 + length);
    // Counted before the answer goes out, so a client that has its answer finds the request in the
    // counts.
    ++requests_;
    {
      std::lock_guard lock(mutex_);
      ++pathRequests_[path];
    }
    open = Answer(fd, h, path);
  }
  std::lock_guard lock(mutex_);
  // Taken off the list before the close, under the lock. Otherwise the destructor could shut down
  // another socket that was given the same number.
  std::erase(open_, fd);
  ::close(fd);
}

bool HostileServer::Answer(int fd, Hostility h, const std::string& path) {
  const std::string body = h == Hostility::None ? BodyFor(path) : std::string(kBody);
  auto sendBody = [&](const std::string& bytes) {
    // Counts body bytes handed over, without headers and before the send, so a block that fails is
    // included.
    bodyBytesSent_ += bytes.size();
    return SendAll(fd, bytes);
  };
  auto waitUnlessStopping = [&](std::chrono::milliseconds ms) {
    const auto until = std::chrono::steady_clock::now() + ms;
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  };
  switch (h) {
    // Serve drops the connection itself for DropBeforeReading and doesn't come here with it.
    case Hostility::None:
    case Hostility::DropBeforeReading:
      return SendAll(fd, Head("200 OK", "Content-Type: application/json\r\n", body.size())) &&
             sendBody(body);
    case Hostility::DelayPastTimeOut:
      // Shows a time-out only to a client whose limit is under five seconds; a more patient one
      // still gets the whole answer.
      waitUnlessStopping(std::chrono::seconds(5));
      SendAll(fd, Head("200 OK", "Content-Type: application/json\r\n", body.size()));
      sendBody(body);
      return false;
    case Hostility::DropAfterReading:
      return false;
    case Hostility::Reset: {
      // With a linger time of 0, the close in Serve sends a reset instead of an orderly end.
      linger l{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      return false;
    }
    case Hostility::TruncatedBody:
      // Promises 100 bytes and sends 10, so the connection ends 90 bytes short.
      SendAll(fd, Head("200 OK", "Content-Type: application/json\r\n", 100));
      sendBody(R"({"status":)");
      return false;
    case Hostility::SlowEndlessBody:
      // No length: the body would end only with the connection.
      if (!SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return false;
      // One space about every 50 ms keeps data flowing, so a limit on idle time alone never fires.
      // It ends when a send fails or the server stops.
      while (!stopping_ && sendBody(" "))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return false;
    case Hostility::StatusLineThenClose:
      // The blank line that would end the headers never comes.
      SendAll(fd, "HTTP/1.1 200 OK\r\n");
      return false;
    case Hostility::ServerError: {
      const std::string error = R"({"status":0,"message":"boom"})";
      return SendAll(fd, Head("500 Internal Server Error", "Content-Type: application/json\r\n",
                              error.size())) &&
             sendBody(error);
    }
    case Hostility::OversizedBody: {
      if (!SendAll(fd, Head("200 OK", "Content-Type: application/json\r\n", kHugeBytes))) {
        return false;
      }
      const std::string block(1 << 16, ' ');
      // A client that gives up makes a send fail, which ends the loop early; the byte count then
      // shows how far it let the body run.
      for (std::size_t sent = 0; sent < kHugeBytes && !stopping_; sent += block.size()) {
        if (!sendBody(block)) return false;
      }
      return true;
    }
    case Hostility::CompressedBody: {
      // The declared length is the compressed size, so the huge size shows only to a client that
      // unpacks the body.
      const std::string& bomb = Bomb();
      return SendAll(fd,
                     Head("200 OK", "Content-Type: application/json\r\nContent-Encoding: gzip\r\n",
                          bomb.size())) &&
             sendBody(bomb);
    }
    case Hostility::WrongContentType:
      return SendAll(fd, Head("200 OK", "Content-Type: text/html\r\n", body.size())) &&
             sendBody(body);
    case Hostility::InvalidUtf8: {
      // The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte character that the quote
      // cuts short.
      const std::string bad = "{\"status\":1,\"message\":\"\xff\xfe\xc3\"}";
      return SendAll(fd, Head("200 OK", "Content-Type: application/json\r\n", bad.size())) &&
             sendBody(bad);
    }
    case Hostility::Http10Close:
      // With no Content-Length the body ends where the connection does, so returning false is part
      // of a correct answer here.
      SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n");
      sendBody(body);
      return false;
    case Hostility::Redirect:
      // The target is on this server, so requests("/elsewhere") tells whether the client followed.
      return SendAll(fd, Head("302 Found", "Location: " + Url("/elsewhere") + "\r\n", 0));
  }
  return false;
}

}  // namespace fpsclient::testing_support
