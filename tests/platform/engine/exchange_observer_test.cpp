// The observer of an engine's exchanges: each exchange that ends is told once, with how it ended
// and its time from the asking, keyed without its query; one abandoned by its owner is not.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using engine::Task;
using engine::WebErrorKind;
using engine::WebRequest;
using testing_support::ScriptedAnswer;

// Adds nothing of its own; it gives an object a component on which coroutines can be started.
class Host : public engine::Behaviour {};

// One call of the observer, with the method and URL already reduced to their key. The status stays
// 0 when the exchange ended before a status line came.
struct Heard {
  std::string key;
  WebErrorKind kind;
  long status;
  double seconds;
};

class ExchangeObserverTest : public testing_support::EngineTest {
 protected:
  // The observer is part of the options, so the engine is restarted with them. The host is created
  // after that, since it has to belong to the new engine. The limit of half a second is what the
  // 2000 ms answer of the first test runs into.
  void SetUp() override {
    engine::EngineOptions options;
    options.http.timeoutSeconds = 0.5;
    options.http.onExchange = [this](const engine::ExchangeEnd& end) {
      heard.push_back(
          {engine::ExchangeKey(end.method, end.url), end.kind, end.status, end.seconds});
    };
    Restart(std::move(options));
    host = engine().CreateObject("host")->AddComponent<Host>();
  }
  Host* host = nullptr;
  testing_support::ScriptedServer server;
  std::vector<Heard> heard;
};

// Takes the shared pointer by value, so the suspended coroutine keeps its request alive. The
// counter goes up however the exchange ended, which lets a test wait for failures and successes
// alike.
Task Send(std::shared_ptr<WebRequest> request, int* done) {
  co_await request->Send();
  ++*done;
}

TEST_F(ExchangeObserverTest, EachExchangeThatEndsIsToldOnceWithHowItEndedAndItsTime) {
  server.Answer(
      "/ok", ScriptedAnswer{.status = 200, .body = "{}", .delay = std::chrono::milliseconds(50)});
  server.Answer("/missing.php", 404, "no");
  server.Answer("/busy", 503, "later");
  ScriptedAnswer drop;
  drop.drop = true;
  server.Answer("/drop", drop);
  server.Answer("/slow", ScriptedAnswer{.body = "{}", .delay = std::chrono::milliseconds(2000)});
  struct Case {
    std::shared_ptr<WebRequest> request;
    std::string key;
    WebErrorKind kind;
    long status;
    double atLeast;  // seconds
  };
  // The keys all differ, so each can be looked up without doubt. The least times follow from the
  // setup: /ok answers after 50 ms and so takes at least 0.05 s, and /slow is cut off at 0.5 s.
  const Case cases[] = {
      {WebRequest::Get(server.Url("/ok?token=abc")), "GET /ok", WebErrorKind::None, 200, 0.05},
      {WebRequest::Post(server.Url("/missing.php"), "x=1", "text/plain"), "POST /missing.php",
       WebErrorKind::HttpStatus, 404, 0},
      {WebRequest::Get(server.Url("/busy")), "GET /busy", WebErrorKind::HttpStatus, 503, 0},
      {WebRequest::Get(server.Url("/drop")), "GET /drop", WebErrorKind::Connection, 200,
       0},  // its status line came
      {WebRequest::Get(server.Url("/slow")), "GET /slow", WebErrorKind::TimeOut, 0, 0.5},
      {WebRequest::Get("http://example.com/refused?key=1"), "GET /refused",
       WebErrorKind::RefusedByPolicy, 0, 0},
  };
  int done = 0;
  for (const Case& c : cases)
    host->StartCoroutine(Send(c.request, &done));
  ASSERT_TRUE(engine::RunUntil(
      engine(), [&] { return done == static_cast<int>(std::size(cases)); }, 10));
  // A few more frames give a second notice for the same exchange the chance to arrive; only then
  // does the equal count below show that each was told once.
  engine::RunFrames(engine(), 3);
  ASSERT_EQ(heard.size(), std::size(cases));
  for (const Case& c : cases) {
    // The requests run side by side and may end in any order, so each is found by its key and not
    // by its position.
    auto it =
        std::find_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.key == c.key; });
    ASSERT_NE(it, heard.end()) << c.key;
    EXPECT_EQ(it->kind, c.kind) << c.key << ": " << engine::WebErrorKindName(it->kind);
    EXPECT_EQ(it->status, c.status) << c.key;
    EXPECT_GE(it->seconds, c.atLeast) << c.key;
    EXPECT_LT(it->seconds, 10) << c.key;
  }
}

TEST_F(ExchangeObserverTest, AnExchangeItsOwnerDropsIsNotTold) {
  // The answer comes after 300 ms, within the time limit of 0.5 s, so an exchange that was still
  // alive would end with a success and be heard.
  server.Answer("/slow", ScriptedAnswer{.body = "{}", .delay = std::chrono::milliseconds(300)});
  int done = 0;
  engine::GameObject* owner = engine().CreateObject("owner");
  owner->AddComponent<Host>()->StartCoroutine(Send(WebRequest::Get(server.Url("/slow")), &done));
  // Lets the request get under way, so that the owner is destroyed during an exchange and not
  // before it.
  engine::RunFrames(engine(), 2);
  engine().Destroy(owner);
  engine::RunFrames(engine(), 2);
  // Long enough for the answer to have come, had the exchange gone on.
  engine::RunUntil(
      engine(), [] { return false; }, 0.5);
  // The coroutine went with its owner, so the line after its co_await never ran.
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(heard.empty());
}

TEST(ExchangeKeyTest, AKeyIsTheMethodAndThePathWithoutHostQueryOrFragment) {
  struct Case {
    const char* method;
    const char* url;
    const char* key;
  };
  // A URL without a path gets "/", even where the query follows the port directly, and a slash at
  // the end of a path is kept.
  const Case cases[] = {
      {"POST", "https://api.example.com:8443/api/v1/login?password=s3cret&phone=9000000001",
       "POST /api/v1/login"},
      {"GET", "https://login.example.com/game/login.php#s3cret", "GET /game/login.php"},
      {"GET", "http://127.0.0.1:5000", "GET /"},
      {"GET", "http://127.0.0.1:5000?key=s3cret", "GET /"},
      {"GET", "http://127.0.0.1:5000/a/b/", "GET /a/b/"},
  };
  for (const Case& c : cases) {
    const std::string key = engine::ExchangeKey(c.method, c.url);
    EXPECT_EQ(key, c.key) << c.url;
    // Checked apart from the exact key, because keys may be logged or counted where a value from a
    // query or fragment must not appear.
    EXPECT_EQ(key.find("s3cret"), std::string::npos) << c.url;
  }
}

}  // namespace

}  // namespace fpsclient
