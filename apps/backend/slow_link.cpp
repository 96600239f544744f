/*
 * Relays TCP connections to a server while delaying their bytes to imitate a slower network. An
 * acceptor thread pairs each client with a new connection to the server and gives the pair its own
 * thread, which queues what it reads with a due time and writes it once that time has come. The
 * due times come from one schedule per direction, fed by the parsed delay and bandwidth. The
 * threads share the statistics, the turns and the relay list under one mutex, and a single event
 * wakes them all when the link stops.
 */
#include "backend/slow_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>

namespace fpsclient::backend {

namespace {

using std::chrono::microseconds;

// A number and the unit after it; nullopt when the text is not "DIGITS[.DIGITS]UNIT".
std::optional<std::pair<double, std::string>> Measure(const std::string& text) {
  // Takes the longest run of digits with at most one point; the rest is the unit, left for the
  // caller to judge. "1.5s" gives 1.5 and "s", while "1.2.3ms" gives 1.2 and ".3ms", which no
  // caller accepts. A sign or a space in front leaves no digits and fails.
  std::size_t end = 0;
  bool digits = false, point = false;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  return std::make_pair(std::strtod(text.substr(0, end).c_str(), nullptr), text.substr(end));
}

Error Invalid(const std::string& text, const char* expected) {
  return {ErrorKind::Invalid, "'" + text + "' is not " + expected};
}

// Adds the flag to those already set, since F_SETFL replaces the whole set.
void NonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Without this the kernel may hold back small writes to join them, adding a delay the schedule did
// not ask for.
void NoDelay(int fd) {
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// The most a direction holds in flight before the relay stops reading its sender: a window.
constexpr std::size_t kMaxQueuedBytes = 4 << 20;
constexpr std::size_t kChunkBytes = 64 << 10;
// Turns kept for a benchmark to read: a few flows' worth, bounded for a long swarm.
constexpr std::size_t kKeptTurns = 4096;

}  // namespace

Result<microseconds> ParseDelay(const std::string& text) {
  constexpr const char* kExpected = "a round trip such as 150ms or 1.5s";
  // Zero is the one value taken without a unit.
  if (text == "0") return microseconds{0};
  const auto measure = Measure(text);
  if (!measure) return Invalid(text, kExpected);
  const auto& [number, unit] = *measure;
  double micros = 0;
  if (unit == "ms") {
    micros = number * 1e3;
  } else if (unit == "s") {
    micros = number * 1e6;
  } else {
    return Invalid(text, kExpected);
  }
  // Checked while still a double, so a huge number is refused before llround could overflow.
  if (micros > 60e6) return Invalid(text, "a round trip of a minute or less");
  return microseconds{std::llround(micros)};
}

Result<std::int64_t> ParseBandwidth(const std::string& text) {
  constexpr const char* kExpected = "a bandwidth such as 256kbit, 1mbit or 10mbit";
  const auto measure = Measure(text);
  if (!measure) return Invalid(text, kExpected);
  const auto& [number, unit] = *measure;
  double bits = 0;
  if (unit == "bit") {
    bits = number;
  } else if (unit == "kbit") {
    bits = number * 1e3;
  } else if (unit == "mbit") {
    bits = number * 1e6;
  } else if (unit == "gbit") {
    bits = number * 1e9;
  } else {
    return Invalid(text, kExpected);
  }
  // The lower bound also keeps 0 out, which in a LinkShape would mean no limit at all.
  if (bits < 1000 || bits > 100e9) return Invalid(text, "a bandwidth from 1kbit to 100gbit");
  return static_cast<std::int64_t>(std::llround(bits));
}

LinkClock::time_point LinkDirection::Deliver(LinkClock::time_point readAt, std::size_t bytes) {
  // With a 100 ms round trip at 1 Mbit/s, 12500 bytes take 100 ms to send: read at 0 on a free
  // wire, they arrive at 150 ms. A second such chunk read at 10 ms waits for the wire until 100 ms
  // and arrives at 250 ms. Due times therefore never go backwards within a direction. An end of
  // stream counts 0 bytes and cannot overtake the data before it.
  const LinkClock::time_point start = std::max(readAt, wireFree_);
  const microseconds sending{shape_.bitsPerSecond > 0 ? static_cast<std::int64_t>(bytes) * 8 *
                                                            1'000'000 / shape_.bitsPerSecond
                                                      : 0};
  wireFree_ = start + sending;
  return wireFree_ + shape_.roundTrip / 2;
}

// One client and its server connection. The sockets belong to the thread running Carry, which
// closes them; the object must outlive that thread, so it is joined before the relay is destroyed.
struct SlowLink::Relay {
  int client = -1;
  int server = -1;
  LinkClock::time_point accepted;
  std::thread thread;
  std::atomic<bool> done{false};
};

SlowLink::SlowLink(LinkShape shape, int serverPort, std::function<LinkClock::time_point()> clock)
    : shape_(shape), serverPort_(serverPort), clock_(std::move(clock)) {}

SlowLink::~SlowLink() {
  Stop();
}

Result<int> SlowLink::Start(const std::string& host, int port) {
  // Puts listener_ back to -1 on every failure, so that Start can be called again.
  auto failed = [&](const std::string& why) -> Error {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return {ErrorKind::Failed, "slow link on " + host + ": " + why};
  };
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return failed("not an IPv4 address");
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return failed("no socket");
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr = address;
  bound.sin_port = htons(static_cast<std::uint16_t>(port));
  int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  socklen_t size = sizeof bound;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
      ::listen(listener_, SOMAXCONN) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    return failed("cannot listen");
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) return failed("no event");
  host_ = host;
  // getsockname has overwritten the requested port with the bound one, which matters when 0 was
  // asked for.
  port_ = ntohs(bound.sin_port);
  // Started last, because the thread reads listener_, wake_ and host_ without a lock.
  acceptor_ = std::thread([this] { Accept(); });
  return port_;
}

void SlowLink::Stop() {
  // A joinable acceptor marks a started link, so a second Stop, or one without a Start, does
  // nothing.
  if (!acceptor_.joinable()) return;
  stopping_ = true;
  const std::uint64_t one = 1;
  // Nobody reads the event back, so it stays readable and this one write wakes the acceptor and
  // every relay.
  [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
  // Joined before the relays are collected, so that no new one can be added afterwards.
  acceptor_.join();
  std::vector<std::unique_ptr<Relay>> relays;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but joined outside it: a relay may still need the mutex in
    // BeginTurn or Answered, and holding it here would deadlock.
    relays.swap(relays_);
  }
  for (auto& relay : relays)
    relay->thread.join();
  ::close(listener_);
  ::close(wake_);
  listener_ = wake_ = -1;
}

LinkStats SlowLink::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

std::vector<LinkTurn> SlowLink::Turns() const {
  std::lock_guard lock(mutex_);
  return {turns_.begin(), turns_.end()};
}

std::size_t SlowLink::BeginTurn(LinkClock::time_point sent, bool connected) {
  std::lock_guard lock(mutex_);
  ++stats_.flights;
  turns_.push_back({sent, {}, connected});
  if (turns_.size() > kKeptTurns) {
    turns_.pop_front();
    ++firstTurn_;
  }
  // Numbers keep counting when old turns are dropped. The 4097th turn pushes out number 0,
  // firstTurn_ becomes 1, and the result is 1 + 4096 - 1 = 4096.
  return firstTurn_ + turns_.size() - 1;
}

void SlowLink::Answered(std::size_t turn, LinkClock::time_point at) {
  std::lock_guard lock(mutex_);
  // A turn already dropped is ignored. Each later call overwrites the time, so the last answer
  // bytes decide it.
  if (turn >= firstTurn_) turns_[turn - firstTurn_].answered = at;
}

void SlowLink::Accept() {
  while (!stopping_) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
    if (waits[1].revents != 0) return;
    if ((waits[0].revents & POLLIN) == 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The client's connect, as the link's handshake counts from it.
    const LinkClock::time_point accepted = clock_();
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
    inet_pton(AF_INET, host_.c_str(), &target.sin_addr);
    // Connects while the socket still blocks, so the result is known here; both sockets become
    // non-blocking afterwards.
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
      // The client sees its connection closed, as it would a server that is not there.
      if (server >= 0) ::close(server);
      ::close(client);
      continue;
    }
    for (int fd : {client, server}) {
      NonBlocking(fd);
      NoDelay(fd);
    }
    auto relay = std::make_unique<Relay>();
    relay->client = client;
    relay->server = server;
    relay->accepted = accepted;
    Relay* carried = relay.get();
    std::lock_guard lock(mutex_);
    ++stats_.connections;
    // Connections that have ended give their thread back here rather than at Stop.
    std::erase_if(relays_, [](std::unique_ptr<Relay>& r) {
      // done is set after the thread's last use of mutex_, so joining while holding the lock
      // cannot deadlock.
      if (!r->done) return false;
      r->thread.join();
      return true;
    });
    relay->thread = std::thread([this, carried] { Carry(*carried); });
    relays_.push_back(std::move(relay));
  }
}

// Each round works out what to wait for, sleeps until a socket is ready or a chunk falls due,
// reads into the queues, then writes what is due. It ends when both directions have passed on
// their close, on a socket error, or at Stop.
void SlowLink::Carry(Relay& relay) {
  struct Chunk {
    LinkClock::time_point due;
    std::string bytes;
    bool end = false;  // the sender closed its side: pass the close on
  };
  // Index 0: client to server, 1: server to client.
  struct Way {
    int from, to;
    LinkDirection* schedule;
    std::deque<Chunk> queue;
    std::size_t queued = 0;
    std::size_t written = 0;  // of the front chunk
    bool reading = true;
    bool closed = false;  // the close has reached the far end
  };
  const LinkClock::time_point opened = relay.accepted;
  LinkSchedule schedule(shape_, opened);
  Way ways[2] = {{relay.client, relay.server, &schedule.toServer, {}, 0, 0, true, false},
                 {relay.server, relay.client, &schedule.toClient, {}, 0, 0, true, false}};
  bool answered = true;             // the client's next bytes begin a flight
  std::optional<std::size_t> turn;  // the flight the server's bytes answer
  std::string buffer(kChunkBytes, '\0');
  bool broken = false;
  while (!stopping_ && !broken && !(ways[0].closed && ways[1].closed)) {
    LinkClock::time_point now = clock_();
    // The client's socket is read for way 0 and written for way 1; the server's the other way.
    pollfd waits[3] = {{wake_, POLLIN, 0}, {relay.client, 0, 0}, {relay.server, 0, 0}};
    std::optional<LinkClock::time_point> next;
    for (int w = 0; w < 2; ++w) {
      Way& way = ways[w];
      // A full queue stops the reading, so TCP slows the sender down. The check comes before a
      // read, so the limit can be passed by up to one buffer of 64 KiB.
      if (way.reading && way.queued < kMaxQueuedBytes) waits[1 + w].events |= POLLIN;
      if (!way.queue.empty()) {
        if (way.queue.front().due <= now) {
          // Way 0 writes to the server in slot 2 and way 1 to the client in slot 1, hence 2 - w.
          waits[2 - w].events |= POLLOUT;
        } else if (!next || way.queue.front().due < *next) {
          next = way.queue.front().due;
        }
      }
    }
    // A socket the relay waits on for nothing would still wake it for a hang-up, again and again.
    for (int i = 1; i < 3; ++i) {
      // poll skips entries with a negative descriptor.
      if (waits[i].events == 0) waits[i].fd = -1;
    }
    timespec wait{};
    timespec* timeout = nullptr;
    bool due = false;
    for (int i = 1; i < 3; ++i)
      due = due || (waits[i].events & POLLOUT) != 0;
    if (next && !due) {
      // The cast drops the fraction of a microsecond; adding one keeps the wait from ending just
      // before the chunk is due.
      const auto micros = std::chrono::duration_cast<microseconds>(*next - now).count() + 1;
      wait.tv_sec = micros / 1'000'000;
      wait.tv_nsec = (micros % 1'000'000) * 1000;
      timeout = &wait;
    }
    if (::ppoll(waits, 3, timeout, nullptr) < 0 && errno != EINTR) break;
    if (waits[0].revents != 0) break;
    now = clock_();
    for (int w = 0; w < 2 && !broken; ++w) {
      Way& way = ways[w];
      const short happened = waits[1 + w].revents;
      if (!way.reading || (happened & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = ::recv(way.from, buffer.data(), buffer.size(), 0);
      if (got < 0) {
        broken = errno != EAGAIN && errno != EINTR;
        continue;
      }
      // The close travels through the queue like data, so it reaches the far end after the bytes
      // sent before it, while the other direction carries on.
      Chunk chunk{way.schedule->Deliver(now, static_cast<std::size_t>(got)),
                  buffer.substr(0, static_cast<std::size_t>(got)), got == 0};
      if (got == 0) {
        way.reading = false;
      } else if (w == 1) {
        answered = true;
      } else if (answered) {
        answered = false;
        // A flight starts with the first client bytes after server bytes were read. Two client
        // chunks, an answer and another client chunk make two flights. The first is dated from the
        // accept, to include the handshake; later ones from the read.
        turn = BeginTurn(turn ? now : opened, !turn);
      }
      way.queued += chunk.bytes.size();
      way.queue.push_back(std::move(chunk));
    }
    for (int w = 0; w < 2 && !broken; ++w) {
      Way& way = ways[w];
      while (!way.queue.empty() && way.queue.front().due <= now) {
        Chunk& front = way.queue.front();
        if (front.end) {
          ::shutdown(way.to, SHUT_WR);
          way.closed = true;
        } else {
          // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
          // would end the process.
          const ssize_t sent = ::send(way.to, front.bytes.data() + way.written,
                                      front.bytes.size() - way.written, MSG_NOSIGNAL);
          if (sent < 0) {
            broken = errno != EAGAIN && errno != EINTR;
            break;
          }
          way.written += static_cast<std::size_t>(sent);
          // A partial send leaves the chunk at the front, still due, and the next round waits for
          // the socket to take more.
          if (way.written < front.bytes.size()) break;
        }
        // Must come before the pop, which destroys the chunk that front refers to.
        if (w == 1 && turn && !front.end) Answered(*turn, now);
        way.queued -= front.bytes.size();
        way.written = 0;
        way.queue.pop_front();
      }
    }
  }
  ::close(relay.client);
  ::close(relay.server);
  relay.done = true;
}

}  // namespace fpsclient::backend
