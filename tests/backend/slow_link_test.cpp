#include "backend/slow_link.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "support/scripted_server.h"

namespace fpsclient::backend {

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(SlowLinkTest, ReadsRoundTripsAndBandwidthsAndRefusesOtherTexts) {
  struct Delay {
    const char* text;
    microseconds expected;
  };
  for (const Delay& c : std::vector<Delay>{
           {"150ms", 150ms}, {"1.5s", 1500ms}, {"0", 0us}, {"0.25ms", 250us}, {"60s", 60s}}) {
    auto read = ParseDelay(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error().message;
    EXPECT_EQ(read->count(), c.expected.count()) << c.text;
  }
  struct Bandwidth {
    const char* text;
    std::int64_t expected;
  };
  for (const Bandwidth& c : std::vector<Bandwidth>{{"1mbit", 1'000'000},
                                                   {"256kbit", 256'000},
                                                   {"10mbit", 10'000'000},
                                                   {"1.5mbit", 1'500'000},
                                                   {"9600bit", 9600}}) {
    auto read = ParseBandwidth(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error().message;
    EXPECT_EQ(*read, c.expected) << c.text;
  }
  for (const char* text : {"", "150", "ms", "150 ms", "-5ms", "1.5.0s", "2m", "61s", "150MS"}) {
    auto read = ParseDelay(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().kind, ErrorKind::Invalid) << text;
    EXPECT_NE(read.error().message.find("'" + std::string(text) + "'"), std::string::npos)
        << read.error().message;
  }
  for (const char* text : {"", "1", "1mb", "1 mbit", "-1mbit", "1Mbit", "500bit", "200gbit"}) {
    auto read = ParseBandwidth(text);
    ASSERT_FALSE(read) << text;
    EXPECT_NE(read.error().message.find("'" + std::string(text) + "'"), std::string::npos)
        << read.error().message;
  }
}

// The times the link gives each chunk, from a clock the test holds: half the round trip on the
// way, the bytes one after another at the bandwidth, and the client's first bytes a round trip
// late for the handshake.
TEST(SlowLinkTest, ChunksArriveHalfARoundTripLaterPacedByTheBandwidth) {
  const LinkClock::time_point t0{};
  struct Chunk {
    const char* what;
    bool toServer;
    milliseconds readAt;
    std::size_t bytes;
    milliseconds due;
  };
  // 100 ms round trip, 1 Mbit/s: 1,000 bytes take 8 ms on the wire.
  LinkSchedule link({100ms, 1'000'000}, t0);
  const std::vector<Chunk> chunks = {
      {"the first request waits for the handshake", true, 0ms, 1000, 100ms + 8ms + 50ms},
      {"bytes right behind it wait for the wire", true, 1ms, 1000, 116ms + 50ms},
      {"the answer leaves as it is read", false, 170ms, 1000, 178ms + 50ms},
      {"a second answer queues behind the first", false, 171ms, 125'000, 1178ms + 50ms},
      {"a later request finds the wire free", true, 500ms, 500, 504ms + 50ms},
      {"a close costs the way alone", true, 600ms, 0, 650ms},
  };
  for (const Chunk& c : chunks) {
    LinkDirection& way = c.toServer ? link.toServer : link.toClient;
    const auto due = way.Deliver(t0 + c.readAt, c.bytes);
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(due - t0).count(),
              std::chrono::duration_cast<microseconds>(c.due).count())
        << c.what;
  }
  // Without a bandwidth only the way counts; without a round trip only the wire.
  LinkDirection fast({100ms, 0}, t0);
  EXPECT_EQ(fast.Deliver(t0 + 10ms, 1 << 20) - t0, 60ms);
  LinkDirection near({0ms, 8'000}, t0);
  EXPECT_EQ(near.Deliver(t0, 1000) - t0, 1s);
}

// Every byte gets through unchanged both ways, large bodies as small, on one connection for
// requests one after another, each request a flight of its own.
TEST(SlowLinkTest, CarriesBytesIntactBothWaysAndCountsConnectionsAndFlights) {
  testing_support::ScriptedServer server(LinkShape{2ms, 0});
  std::string large(3 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : large)
    c = static_cast<char>(random());
  server.Answer("/large", {200, large, "application/octet-stream"});
  server.Answer("/small", {200, "ok", "text/plain"});

  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  auto got = client.Get("/large");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_TRUE(got->body == large) << "the answer changed on the way: " << got->body.size()
                                  << " bytes";
  auto posted = client.Post("/small", large, "application/octet-stream");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->body, "ok");
  ASSERT_EQ(server.Count("/small"), 1u);
  EXPECT_TRUE(server.RequestsTo("/small")[0].body == large) << "the request changed on the way";
  ASSERT_TRUE(client.Get("/small"));

  EXPECT_EQ(server.Carried().connections, 1u);
  EXPECT_EQ(server.Carried().flights, 3u);
  EXPECT_EQ(server.Connections(), 1u);
}

// The link keeps its turns, so a benchmark can tell the client's time from the link's: a
// connection's first from the client's connect (so it waits out the handshake's round trip too),
// a later one from the client's request, each answered once its answer reached the client, no
// sooner than the round trip and the server's own time allow.
TEST(SlowLinkTest, KeepsEachTurnFromTheClientsBytesToItsAnswersArrival) {
  testing_support::ScriptedServer server(LinkShape{20ms, 0});
  testing_support::ScriptedAnswer late{200, "late", "text/plain", 30ms};
  server.Answer("/late", late);
  server.Answer("/quick", 200, "ok");
  const LinkClock::time_point before = LinkClock::now();
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  ASSERT_TRUE(client.Get("/late"));
  ASSERT_TRUE(client.Get("/quick"));
  const LinkClock::time_point after = LinkClock::now();

  struct Turn {
    const char* what;
    bool connected;
    milliseconds least;  // from sent to answered
  };
  const Turn expected[] = {
      {"the first, with its connect: the handshake, the way there and back, the server's 30 ms",
       true, 20ms + 20ms + 30ms},
      {"the second, on the kept connection", false, 20ms},
  };
  const std::vector<LinkTurn> turns = server.Turns();
  ASSERT_EQ(turns.size(), std::size(expected));
  EXPECT_EQ(turns.size(), server.Carried().flights);
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const LinkTurn& t = turns[i];
    EXPECT_EQ(t.connected, expected[i].connected) << expected[i].what;
    EXPECT_GE(t.sent, before) << expected[i].what;
    EXPECT_LE(t.answered, after) << expected[i].what << ": answered after the client had it";
    EXPECT_GE(t.answered - t.sent, expected[i].least) << expected[i].what;
  }
  EXPECT_GE(turns[1].sent, turns[0].answered) << "the second request waited for the first answer";
}

// A server that closes passes the close on; a client that closes, likewise.
TEST(SlowLinkTest, PassesAClosedConnectionOn) {
  testing_support::ScriptedServer server(LinkShape{2ms, 0});
  testing_support::ScriptedAnswer dropped;
  dropped.drop = true;
  server.Answer("/drop", dropped);
  server.Answer("/small", 200, "ok");
  httplib::Client client("127.0.0.1", server.port());
  EXPECT_FALSE(client.Get("/drop"));
  auto after = client.Get("/small");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "ok");
  EXPECT_EQ(server.Carried().connections, 2u);
}

}  // namespace

}  // namespace fpsclient::backend
