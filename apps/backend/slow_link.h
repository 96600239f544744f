#pragma once
// A slow link in front of a loopback server: a TCP relay that carries each connection's bytes as
// a phone's network would, so that the exchanges a client makes cost their round trips. Every
// chunk read from one end reaches the other half a round trip later, the bytes of each direction
// leave no faster than the bandwidth, and a new connection's first bytes from the client wait one
// round trip more: the handshake a loopback connect skips.
//
//   SlowLink link({.roundTrip = 150ms, .bitsPerSecond = 1'000'000}, serverPort);
//   auto port = link.Start("127.0.0.1");  // clients connect here instead of at serverPort
//
// The relay counts what it carried (connections, and the client's flights: bytes sent after an
// answer, or first), so a benchmark can tell the round trips a flow made, and keeps the times of
// the latest turns, so it can tell whose time a flow spent: the client's, or the link's and the
// server's.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/result.h"

namespace fpsclient::backend {

using LinkClock = std::chrono::steady_clock;

struct LinkShape {
  std::chrono::microseconds roundTrip{0};
  std::int64_t bitsPerSecond = 0;  // 0: as fast as loopback

  bool Slow() const { return roundTrip.count() > 0 || bitsPerSecond > 0; }
};

// "150ms", "1.5s", "0": a round trip; anything else is Invalid, naming the text.
Result<std::chrono::microseconds> ParseDelay(const std::string& text);
// "1mbit", "256kbit", "10mbit", "1.5mbit", "9600bit": bits per second; anything else is Invalid.
Result<std::int64_t> ParseBandwidth(const std::string& text);

// One direction of a connection: when the bytes read at a moment reach the far end. The wire is
// busy while earlier bytes leave, so a chunk starts once both it and the wire are there.
class LinkDirection {
 public:
  // `opened`: when the direction can first carry bytes.
  LinkDirection(LinkShape shape, LinkClock::time_point opened) : shape_(shape), wireFree_(opened) {}

  LinkClock::time_point Deliver(LinkClock::time_point readAt, std::size_t bytes);

 private:
  LinkShape shape_;
  LinkClock::time_point wireFree_;
};

// The two directions of a connection accepted at `accepted`: the client's side first carries
// bytes once the handshake's round trip is over.
struct LinkSchedule {
  LinkSchedule(LinkShape shape, LinkClock::time_point accepted)
      : toServer(shape, accepted + shape.roundTrip), toClient(shape, accepted) {}
  LinkDirection toServer;
  LinkDirection toClient;
};

struct LinkStats {
  std::size_t connections = 0;
  std::size_t flights = 0;  // the client's bursts of bytes, each after an answer or first
};

// One flight of a client and the answer to it, on the relay's clock: from the client's first
// bytes (a new connection's from its connect) until the last answer bytes reached the client
// before its next flight. Between turns the client has the answer and the link carries nothing.
struct LinkTurn {
  LinkClock::time_point sent;
  LinkClock::time_point answered;  // the epoch while no answer bytes came yet
  bool connected = false;          // the connection's first: its handshake began with it
};

class SlowLink {
 public:
  // The clock times the chunks (a test may step its own); the relay waits on the real one for
  // the difference.
  SlowLink(LinkShape shape, int serverPort,
           std::function<LinkClock::time_point()> clock = LinkClock::now);
  ~SlowLink();  // stops
  SlowLink(const SlowLink&) = delete;
  SlowLink& operator=(const SlowLink&) = delete;

  // Listens on the loopback host at the port (0: a free one); the port. Failed when it cannot.
  Result<int> Start(const std::string& host, int port = 0);
  // Closes the listening socket and every relayed connection.
  void Stop();
  int port() const { return port_; }
  LinkStats Stats() const;
  // The latest turns of every connection, in the order they began; older ones are let go, so a
  // long run keeps a bounded record.
  std::vector<LinkTurn> Turns() const;

 private:
  struct Relay;
  void Accept();
  void Carry(Relay& relay);
  std::size_t BeginTurn(LinkClock::time_point sent, bool connected);  // its number
  void Answered(std::size_t turn, LinkClock::time_point at);

  LinkShape shape_;
  int serverPort_;
  std::function<LinkClock::time_point()> clock_;
  std::string host_;
  int port_ = 0;
  int listener_ = -1;
  int wake_ = -1;  // an event that ends every wait at Stop
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Relay>> relays_;
  LinkStats stats_;
  std::deque<LinkTurn> turns_;
  std::size_t firstTurn_ = 0;  // the number of turns_.front()
};

}  // namespace fpsclient::backend
