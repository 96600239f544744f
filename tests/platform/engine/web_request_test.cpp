/*
 * Drives the engine's HTTP client against local servers that are scripted to answer, stall, drop
 * or misbehave. A coroutine on a host behaviour awaits Send, the test runs frames until the
 * coroutine has written its result, and then the request, the server's records and the client's
 * counters are compared. The later tests set the start and socket budgets to zero, so that the
 * work of one frame becomes countable, and use connection counts to show reuse. Changing client
 * options takes a new engine, and with it a new host.
 */
#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "backend/local_backend.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "support/backend_with_player.h"
#include "support/engine_fixture.h"
#include "support/hostile_server.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using engine::Task;
using engine::WebErrorKind;
using engine::WebRequest;
using testing_support::ScriptedAnswer;

class Host : public engine::Behaviour {};

// The engine owns the host, so a test that restarts the engine has to make a new host before it
// starts another task; the pointer from before the restart is stale. The server is separate from
// the engine and keeps its answers and counts across a restart.
class WebRequestTest : public testing_support::EngineTest {
 protected:
  void SetUp() override { host = engine().CreateObject("host")->AddComponent<Host>(); }
  Host* host = nullptr;
  testing_support::ScriptedServer server;
};

// Writes its results only after Send has resumed it, so a non-null *out is the sign that the
// exchange has ended, whether well or not. There is no suspension between the two writes, so
// whoever sees the request between frames sees its frame number too. Both targets have to outlive
// the task.
Task Fetch(std::shared_ptr<WebRequest> request, std::shared_ptr<WebRequest>* out, long* frame) {
  co_await request->Send();
  *out = request;
  *frame = engine::Engine::Current()->frameCount();
}

// Counts resumptions rather than keeping a result, so an exchange that completed twice or not at
// all would show as a number other than 1. The task holds the request and gives it to nobody, so
// destroying the task lets go of it.
Task Count(std::shared_ptr<WebRequest> request, int* calls) {
  co_await request->Send();
  ++*calls;
}

TEST_F(WebRequestTest, APostCarriesItsBodyAndOneHeaderAndReadsTheAnswer) {
  server.Answer("/echo", 201, "{\"ok\":1}");
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  const long started = engine().frameCount();
  host->StartCoroutine(
      Fetch(WebRequest::Post(server.Url("/echo"), "{\"a\":1}", "application/json"), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; }));
  // The answer resumes the task in a later frame, not within StartCoroutine.
  EXPECT_GT(frame, started);
  EXPECT_EQ(done->responseCode(), 201);
  EXPECT_EQ(done->text(), "{\"ok\":1}");
  EXPECT_FALSE(done->isNetworkError());
  EXPECT_FALSE(done->isHttpError());
  auto received = server.RequestsTo("/echo");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "{\"a\":1}");
  EXPECT_EQ(received[0].Header("Content-Type"), "application/json");
}

// A compressed answer could inflate without bound, so none is asked for.
TEST_F(WebRequestTest, NoEncodingIsAskedFor) {
  server.Answer("/plain", 200, "{}");
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/plain")), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; }));
  ASSERT_EQ(server.RequestsTo("/plain").size(), 1u);
  EXPECT_EQ(server.RequestsTo("/plain")[0].Header("Accept-Encoding"), "");
}

// Failures the server's answer causes, each with its own text (the fault suite holds the rest).
TEST_F(WebRequestTest, AnswersThatCannotBeUsedFailWithTheirReason) {
  struct Case {
    testing_support::Hostility hostility;
    std::string error;
  };
  engine::EngineOptions options;
  options.http.maxResponseBytes = 1000;
  Restart(options);
  // The restart took the old host away with its engine; this makes one on the new engine.
  SetUp();
  testing_support::HostileServer hostile;
  for (const Case& c :
       {Case{testing_support::Hostility::StatusLineThenClose,
             "The answer ended inside its header block"},
        Case{testing_support::Hostility::OversizedBody, "The answer is larger than 1000 bytes"},
        Case{testing_support::Hostility::Redirect,
             "HTTP/1.1 302: a redirect, which is not followed"}}) {
    SCOPED_TRACE(testing_support::HostilityName(c.hostility));
    hostile.Behave(c.hostility);
    std::shared_ptr<WebRequest> done;
    long frame = 0;
    host->StartCoroutine(Fetch(WebRequest::Get(hostile.Url("/x")), &done, &frame));
    ASSERT_TRUE(engine::RunUntil(
        engine(), [&] { return done != nullptr; }, 10));
    EXPECT_TRUE(done->isNetworkError());
    EXPECT_EQ(done->errorKind(), engine::WebErrorKind::Connection);
    EXPECT_EQ(done->error(), c.error);
    // The size limit also bounds what a failed request keeps: an oversized answer may leave its
    // first bytes in the text, but not more than 1000.
    EXPECT_LE(done->text().size(), 1000u);
  }
}

TEST_F(WebRequestTest, FormPostsAreUrlEncodedInFieldOrder) {
  server.Answer("/form", 200, "success");
  engine::WebForm form;
  form.AddField("name", "a b&c=d");
  form.AddField("n", 7);
  form.AddField("utf", "\xc3\xa9");
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  host->StartCoroutine(Fetch(WebRequest::PostForm(server.Url("/form"), form), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; }));
  auto r = server.RequestsTo("/form").at(0);
  // A space becomes +, while & and = inside a value become %26 and %3D, since bare ones would end
  // the field or split it. The accented letter is escaped byte by byte, C3 and then A9. The server
  // decodes the first value back to what was put in.
  EXPECT_EQ(r.body, "name=a+b%26c%3Dd&n=7&utf=%C3%A9");
  EXPECT_EQ(r.form["name"], "a b&c=d");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
}

// One scripted answer and how the request should report it. A complete answer with an error status
// is an HTTP error; an answer that cannot be used is a network error, even where the server sent a
// status, as with the redirect.
struct ErrorCase {
  const char* what;
  ScriptedAnswer answer;
  bool networkError;
  bool httpError;
  long status;
  WebErrorKind kind;
};

TEST_F(WebRequestTest, ErrorsAreReportedByKind) {
  const ErrorCase cases[] = {
      {"server error", {500, "{\"status\":0}"}, false, true, 500, WebErrorKind::HttpStatus},
      {"not found", {404, "nope"}, false, true, 404, WebErrorKind::HttpStatus},
      // Redirects are not followed, so a redirect is no usable answer.
      {"redirect", {302, ""}, true, false, 302, WebErrorKind::Connection},
      {"dropped connection",
       {200, "", "text/plain", {}, true},
       true,
       false,
       200,
       WebErrorKind::Connection},
  };
  for (const auto& c : cases) {
    server.Answer("/case", c.answer);
    std::shared_ptr<WebRequest> done;
    long frame = 0;
    host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/case")), &done, &frame));
    ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; })) << c.what;
    EXPECT_EQ(done->isNetworkError(), c.networkError) << c.what;
    EXPECT_EQ(done->isHttpError(), c.httpError) << c.what;
    // The error text goes with the flags: it is there when either is set and empty when neither
    // is.
    EXPECT_EQ(done->isHttpError() || done->isNetworkError(), !done->error().empty()) << c.what;
    // Comparing the names lets a mismatch print as words instead of enum numbers.
    EXPECT_STREQ(engine::WebErrorKindName(done->errorKind()), engine::WebErrorKindName(c.kind))
        << c.what;
    // The status is compared only when a complete answer came; for a network error the table's
    // status just repeats what the server was told to send.
    if (!c.networkError) {
      EXPECT_EQ(done->responseCode(), c.status) << c.what;
    }
  }
}

TEST_F(WebRequestTest, AClosedPortIsANetworkError) {
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  // Cleartext to loopback is permitted, so the request gets as far as connecting and fails there,
  // with kind Connection instead of RefusedByPolicy. The test relies on nothing listening on port
  // 1.
  host->StartCoroutine(Fetch(WebRequest::Get("http://127.0.0.1:1/"), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; }));
  EXPECT_TRUE(done->isNetworkError());
  EXPECT_EQ(done->errorKind(), WebErrorKind::Connection);
}

TEST_F(WebRequestTest, AHandshakeWithAServerThatSpeaksNoTlsIsATlsError) {
  server.Answer("/plain", 200, "ok");
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  std::string url = server.Url("/plain");
  // Only the scheme changes, its four letters "http" giving way to "https". The port is still that
  // of the plain server, so the client opens a TLS handshake with something that cannot answer it.
  url.replace(0, 4, "https");
  host->StartCoroutine(Fetch(WebRequest::Get(url), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; }));
  EXPECT_TRUE(done->isNetworkError());
  EXPECT_EQ(done->errorKind(), WebErrorKind::Tls) << done->error();
}

TEST_F(WebRequestTest, AClientThatCouldNotBeSetUpFailsEachRequestOnceInTheNextFrame) {
  // No file descriptor left for the new engine's socket poller.
  engine_.reset();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  // A soft limit of 0 makes any call that needs a new descriptor fail, while descriptors already
  // open, such as the server's, go on working. The hard limit is left alone, which is what lets
  // the process raise the soft one again afterwards.
  tight.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  engine::EngineOptions options;
  options.persistentDataPath = data_.path();
  engine_ = std::make_unique<engine::Engine>(options);
  // Restored right after the engine is built, so that the construction alone runs out of
  // descriptors and later failures come from the client's state, not from the limit.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  logging_ = engine_->log().AddSink(logs_);
  // The sink was attached after the engine was built, and the message still has to reach it.
  EXPECT_TRUE(Logged("The HTTP client could not be set up"));

  host = engine().CreateObject("host")->AddComponent<Host>();
  int calls = 0;
  host->StartCoroutine(Count(WebRequest::Get(server.Url("/never")), &calls));
  // One frame is enough for the failure; the further two would show a second completion.
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(engine().http().pending(), 0u);
  EXPECT_EQ(server.Count("/never"), 0u);
}

TEST_F(WebRequestTest, TheTimeOutSettingEndsASlowExchangeAsANetworkError) {
  engine::EngineOptions options;
  options.http.timeoutSeconds = 0.2;
  Restart(options);
  host = engine().CreateObject("host")->AddComponent<Host>();
  ScriptedAnswer slow{200, "late"};
  // The answer is held for 1.5 s, far beyond the 0.2 s limit, so the time-out decides the outcome
  // even on a slow machine.
  slow.delay = std::chrono::milliseconds(1500);
  server.Answer("/slow", slow);
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/slow")), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(
      engine(), [&] { return done != nullptr; }, 5));
  EXPECT_TRUE(done->isNetworkError());
  EXPECT_EQ(done->errorKind(), WebErrorKind::TimeOut);
  EXPECT_NE(done->error().find("timed out"), std::string::npos) << done->error();
}

TEST_F(WebRequestTest, CleartextToAHostOffTheMachineIsRefusedAndOtherSchemesToo) {
  struct Case {
    const char* url;
    WebErrorKind kind;
    const char* logged;  // the warning that says why, for a refusal by policy
  };
  const Case cases[] = {
      {"http://example.com/api/login", WebErrorKind::RefusedByPolicy,
       "Cleartext HTTP to example.com is not permitted"},
      {"file:///etc/passwd", WebErrorKind::RefusedByPolicy, "Unsupported URL scheme: file"},
      {"not a url", WebErrorKind::Connection, nullptr},
  };
  for (const Case& c : cases) {
    // Each case has to be judged by its own entries: a warning left from the case before would
    // break the check that the malformed URL logs nothing.
    logs().entries.clear();
    std::shared_ptr<WebRequest> done;
    long frame = 0;
    host->StartCoroutine(Fetch(WebRequest::Get(c.url), &done, &frame));
    ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; })) << c.url;
    EXPECT_TRUE(done->isNetworkError()) << c.url;
    EXPECT_FALSE(done->error().empty()) << c.url;
    EXPECT_EQ(done->errorKind(), c.kind) << c.url << ": " << done->error();
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << c.url;
    } else {
      // A malformed URL fails as an ordinary connection error, not as a refusal by policy, so no
      // warning goes with it.
      EXPECT_TRUE(logs().entries.empty()) << c.url;
    }
  }
}

TEST_F(WebRequestTest, GameTimeStandsStillWhileAnExchangeIsPending) {
  ScriptedAnswer slow{200, "ok"};
  slow.delay = std::chrono::milliseconds(300);
  server.Answer("/slow", slow);
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  const double before = engine().time();
  host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/slow")), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; }));
  // The answer takes 300 ms of real time, yet the game clock may move by less than 100 ms.
  // Otherwise timers and waits measured in game time would run on while a slow server is being
  // waited for.
  EXPECT_LT(engine().time() - before, 0.1);
}

TEST_F(WebRequestTest, AThousandExchangesInFlightEachCompleteExactlyOnce) {
  server.Answer("/many", 200, "{}");
  // Sized in full before the loop, because the tasks keep pointers to the elements and growing the
  // vector would move them.
  std::vector<int> calls(1000, 0);
  for (int i = 0; i < 1000; ++i) {
    host->StartCoroutine(Count(WebRequest::Get(server.Url("/many")), &calls[i]));
  }
  ASSERT_TRUE(engine::RunUntil(
      engine(), [&] { return engine().http().pending() == 0; }, 60));
  // One more frame, so that a task whose exchange was the last to end has also resumed before the
  // counts are read.
  engine().Frame();
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(calls[i], 1) << "request " << i;
  EXPECT_EQ(server.Count("/many"), 1000u);
}

// A start budget of nothing: each frame starts exactly one exchange.
engine::EngineOptions OneStartPerFrame() {
  engine::EngineOptions options;
  options.http.startBudgetSeconds = 0;
  return options;
}

TEST_F(WebRequestTest, ExchangesAskedTogetherStartOverLaterFramesInTheOrderAsked) {
  Restart(OneStartPerFrame());
  host = engine().CreateObject("host")->AddComponent<Host>();
  server.Answer("/ok", 200, "ok");
  // Refused ones finish in the frame they start, which shows when each one's turn came.
  const char* urls[] = {"ok", "file:///first", "ok", "ok", "file:///second"};
  std::vector<std::shared_ptr<WebRequest>> done(5);
  std::vector<long> frames(5, 0);
  const long asked = engine().frameCount();
  for (int i = 0; i < 5; ++i) {
    // The comparison needs a std::string on one side; two plain char pointers would be compared by
    // address.
    const std::string url = urls[i] == std::string("ok") ? server.Url("/ok") : urls[i];
    host->StartCoroutine(Fetch(WebRequest::Get(url), &done[i], &frames[i]));
  }
  EXPECT_EQ(engine().http().waiting(), 5u);
  // With one start a frame, four frames take the queue from 5 to 1. The last start is left to the
  // RunUntil below.
  for (std::size_t left = 4; left > 0; --left) {
    engine().Frame();
    EXPECT_EQ(engine().http().waiting(), left);
  }
  ASSERT_TRUE(engine::RunUntil(engine(), [&] {
    return std::all_of(done.begin(), done.end(), [](auto& d) { return d != nullptr; });
  }));
  // The refused URLs stand second and fifth in the list, and they end in the frames asked + 2 and
  // asked + 5. Together with one start a frame this shows that nothing overtook them and that a
  // refusal uses up a turn like any other start.
  EXPECT_EQ(frames[1], asked + 2);
  EXPECT_EQ(frames[4], asked + 5);
  for (int i : {0, 2, 3})
    EXPECT_EQ(done[i]->text(), "ok") << i;
  EXPECT_EQ(server.Count("/ok"), 3u);
}

TEST_F(WebRequestTest, WaitingForItsTurnNeitherFailsAnExchangeNorKeepsItFromEnding) {
  // The time-out counts from each exchange's start: the last ones here start well after the
  // time-out has passed since they were asked, and still get their whole time.
  struct Case {
    const char* what;
    std::chrono::milliseconds delay;
    bool timesOut;
  };
  const Case cases[] = {{"answered within the time-out", std::chrono::milliseconds(100), false},
                        {"answered after the time-out", std::chrono::milliseconds(1500), true}};
  for (const Case& c : cases) {
    engine::EngineOptions options = OneStartPerFrame();
    // Shorter than the time the last exchange spends in the queue, so a clock that ran from the
    // asking would fail it before its start.
    options.http.timeoutSeconds = 0.5;
    Restart(options);
    host = engine().CreateObject("host")->AddComponent<Host>();
    ScriptedAnswer answer{200, "late"};
    answer.delay = c.delay;
    server.Answer("/wait", answer);
    std::vector<std::shared_ptr<WebRequest>> done(5);
    std::vector<long> frames(5, 0);
    for (int i = 0; i < 5; ++i)
      host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/wait")), &done[i], &frames[i]));
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine::RunUntil(
        engine(),
        [&] {
          // The sleep sits in the condition, which is checked between frames, so each frame takes
          // at least 200 ms. At one start a frame the fifth exchange starts about 800 ms after it
          // was asked, past the 0.5 s time-out.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));  // slow frames
          return std::all_of(done.begin(), done.end(), [](auto& d) { return d != nullptr; });
        },
        20))
        << c.what;
    // Five starts have four gaps of at least 200 ms between them. A shorter total would mean that
    // the exchanges had not been queued, and the case would then prove nothing about waiting.
    EXPECT_GT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(800)) << c.what;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(done[i]->isNetworkError(), c.timesOut) << c.what << " " << i;
      EXPECT_EQ(done[i]->errorKind(), c.timesOut ? WebErrorKind::TimeOut : WebErrorKind::None)
          << c.what << " " << i << ": " << done[i]->error();
    }
  }
}

TEST_F(WebRequestTest, DroppingTheOwnerOfExchangesWaitingToStartReleasesThem) {
  Restart(OneStartPerFrame());
  host = engine().CreateObject("host")->AddComponent<Host>();
  server.Answer("/never", 200, "ok");
  int calls = 0;
  std::vector<std::weak_ptr<WebRequest>> weak;
  for (int i = 0; i < 4; ++i) {
    auto request = WebRequest::Get(server.Url("/never"));
    // The weak pointer lets the test see the release without holding the request up. The move on
    // the next line leaves the task as the holder, so the request can go when the task does.
    weak.push_back(request);
    host->StartCoroutine(Count(std::move(request), &calls));
  }
  engine().Frame();  // the first one starts
  engine().Destroy(host->gameObject());
  engine().Frame();
  // This covers both kinds: the first request, which was started, and the three that were still in
  // the queue.
  for (auto& w : weak)
    EXPECT_TRUE(w.expired());
  EXPECT_EQ(engine().http().pending(), 0u);
  engine::RunFrames(engine(), 5);
  EXPECT_EQ(calls, 0);
  // The first exchange may have reached the server before its owner went; the three that were
  // waiting must not.
  EXPECT_LE(server.Count("/never"), 1u);
}

// Sends one request at a time, so it needs at most one connection at once. The list is taken by
// value because the task outlives the call, and a reference to a caller's temporary would dangle
// after the first suspension. Only answers with status 200 are counted, so after a failed request
// a test that waits for the full number does not pass.
Task FetchInTurn(std::vector<std::string> urls, int* done) {
  for (const std::string& url : urls) {
    auto request = WebRequest::Get(url);
    co_await request->Send();
    if (request->responseCode() == 200) ++*done;
  }
}

TEST_F(WebRequestTest, OneConnectionServesAHostForTheWholeRun) {
  server.Answer("/a", 200, "a");
  server.Answer("/b", 200, "b");
  std::vector<std::string> urls;
  // The two paths alternate to show that the connection belongs to the host and not to the URL.
  for (int i = 0; i < 12; ++i)
    urls.push_back(server.Url(i % 2 ? "/a" : "/b"));
  int done = 0;
  host->StartCoroutine(FetchInTurn(urls, &done));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done == 12; }));
  EXPECT_EQ(server.Requests().size(), 12u);
  EXPECT_EQ(server.Connections(), 1u);
}

// Three at once need three connections; the requests after them find those idle and reuse them,
// and only then does each exchange skip the search for an idle one.
TEST_F(WebRequestTest, ConnectionsOpenedForABurstServeTheRequestsAfterIt) {
  ScriptedAnswer slow{200, "slow"};
  // Holding each answer for 100 ms makes the three exchanges overlap, so that none of them finds a
  // connection free.
  slow.delay = std::chrono::milliseconds(100);
  server.Answer("/slow", slow);
  server.Answer("/a", 200, "a");
  std::vector<std::shared_ptr<WebRequest>> burst(3);
  std::vector<long> frames(3, 0);
  for (int i = 0; i < 3; ++i)
    host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/slow")), &burst[i], &frames[i]));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] {
    return std::all_of(burst.begin(), burst.end(), [](auto& d) { return d != nullptr; });
  }));
  EXPECT_EQ(server.Connections(), 3u);
  int done = 0;
  // Six requests in turn need just one connection, and a count that stays at 3 means they took it
  // from those left by the burst.
  host->StartCoroutine(FetchInTurn(std::vector<std::string>(6, server.Url("/a")), &done));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done == 6; }));
  EXPECT_EQ(server.Connections(), 3u);
}

// Small multi handles, so that a few exchanges fill several.
engine::EngineOptions ConnectionsPerMulti(long connections, long perHost) {
  engine::EngineOptions options;
  options.http.connectionsPerMulti = connections;
  options.http.maxConnectionsPerHost = perHost;
  return options;
}

// Exchanges at once beyond what one multi handle holds go to further ones; each completes once,
// and the requests after them reuse the connections idle on whichever handle holds them.
TEST_F(WebRequestTest, ABurstFillsSeveralMultiHandlesWhoseConnectionsServeTheRequestsAfterIt) {
  // Two connections to a handle and, with 0, no limit per host: five exchanges at once are spread
  // as 2 + 2 + 1, which makes three handles and five connections.
  Restart(ConnectionsPerMulti(2, 0));
  host = engine().CreateObject("host")->AddComponent<Host>();
  ScriptedAnswer slow{200, "slow"};
  slow.delay = std::chrono::milliseconds(100);
  server.Answer("/slow", slow);
  server.Answer("/a", 200, "a");
  std::vector<int> calls(5, 0);
  for (int i = 0; i < 5; ++i)
    host->StartCoroutine(Count(WebRequest::Get(server.Url("/slow")), &calls[i]));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return engine().http().pending() == 0; }));
  engine().Frame();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(calls[i], 1) << "request " << i;
  EXPECT_EQ(engine().http().multiHandles(), 3u);
  EXPECT_EQ(server.Connections(), 5u);
  int done = 0;
  // Five tasks of four requests each make 20, with at most five under way at once. That matches
  // the five idle connections, so reuse works only if those on all three handles are found; a
  // sixth connection would mean that one was missed.
  for (int i = 0; i < 5; ++i)
    host->StartCoroutine(FetchInTurn(std::vector<std::string>(4, server.Url("/a")), &done));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done == 20; }));
  EXPECT_EQ(server.Connections(), 5u);
  EXPECT_EQ(engine().http().multiHandles(), 3u);
}

// libcurl holds the per-host limit per multi handle, so a host keeps to one however many
// exchanges wait for its connections.
TEST_F(WebRequestTest, ThePerHostLimitHoldsHoweverFewConnectionsAMultiHandleHolds) {
  // By its size of one connection a handle would pass the second exchange on to another handle,
  // where the limit of 2 would be counted afresh. The limit has to win: six exchanges share two
  // connections on a single handle, and the four others wait there.
  Restart(ConnectionsPerMulti(1, 2));
  host = engine().CreateObject("host")->AddComponent<Host>();
  ScriptedAnswer slow{200, "slow"};
  slow.delay = std::chrono::milliseconds(50);
  server.Answer("/slow", slow);
  std::vector<std::shared_ptr<WebRequest>> done(6);
  std::vector<long> frames(6, 0);
  for (int i = 0; i < 6; ++i)
    host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/slow")), &done[i], &frames[i]));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] {
    return std::all_of(done.begin(), done.end(), [](auto& d) { return d != nullptr; });
  }));
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(done[i]->text(), "slow") << i << ": " << done[i]->error();
  EXPECT_EQ(server.Connections(), 2u);
  EXPECT_EQ(engine().http().multiHandles(), 1u);
}

// The ready sockets of the client's poller, seen without taking them: it is level-triggered.
int ReadySockets(engine::Engine& e) {
  // Waits up to 10 ms and reports at most 64 sockets, ample for the six exchanges of its caller. A
  // failed wait gives -1, which the caller's comparison takes as not ready yet.
  epoll_event events[64];
  return epoll_wait(e.http().pollDescriptor(), events, 64, 10);
}

// With no socket budget a frame handles one ready socket and one due timer, each the work of one
// multi handle: exchanges on handles of their own that could all end in one frame (their answers
// in, or their time-outs due) end two a frame at most, each once, the rest in the frames after.
TEST_F(WebRequestTest, AFrameHandlesItsBudgetOfReadySocketsAndDueTimersAndTheRestInTheNextFrames) {
  constexpr int kExchanges = 6;
  struct Case {
    const char* what;
    std::chrono::milliseconds delay;
    double timeout;
    bool timesOut;
  };
  // In the first case the time-out of 10 s is too long to interfere. In the second the server
  // holds its answers for 1 s, so the time-outs at 0.2 s come first.
  const Case cases[] = {{"answers in", std::chrono::milliseconds(400), 10, false},
                        {"time-outs due", std::chrono::milliseconds(1000), 0.2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::EngineOptions options = ConnectionsPerMulti(1, 0);
    options.http.socketBudgetSeconds = 0;
    options.http.timeoutSeconds = c.timeout;
    Restart(options);
    host = engine().CreateObject("host")->AddComponent<Host>();
    // The server outlives the restart, and requests counted in the first case would make the wait
    // for six arrivals end too early in the second.
    server.ClearRequests();
    ScriptedAnswer answer{200, "in"};
    answer.delay = c.delay;
    server.Answer("/held", answer);
    std::vector<std::shared_ptr<WebRequest>> done(kExchanges);
    std::vector<long> frames(kExchanges, 0);
    for (int i = 0; i < kExchanges; ++i)
      host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/held")), &done[i], &frames[i]));
    ASSERT_TRUE(engine::RunUntil(engine(), [&] { return server.Count("/held") == kExchanges; }));
    // No frame runs until every exchange left could end in the next one.
    if (c.timesOut) {
      // 400 ms is past the 0.2 s time-outs and short of the server's 1 s, so the timers are due
      // and no answer is in.
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    } else {
      // Asks the poller directly, running no frame, until there are as many ready sockets as
      // pending exchanges. The 10 s bound ends the loop should one never become ready.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (ReadySockets(engine()) < static_cast<int>(engine().http().pending()) &&
             std::chrono::steady_clock::now() < limit) {
      }
    }
    const std::size_t held = engine().http().pending();
    ASSERT_GT(held, 1u) << "the answers came before the requests were all out";
    ASSERT_TRUE(engine::RunUntil(engine(), [&] {
      return std::all_of(done.begin(), done.end(), [](auto& d) { return d != nullptr; });
    }));
    for (long frame : frames) {
      // Counts how many exchanges share each frame number. Two are allowed because one may end
      // through the ready socket and another through the due timer of the same frame.
      EXPECT_LE(std::count(frames.begin(), frames.end(), frame), 2)
          << "frames the exchanges ended in: " << testing::PrintToString(frames);
    }
    for (int i = 0; i < kExchanges; ++i) {
      EXPECT_EQ(done[i]->errorKind(), c.timesOut ? WebErrorKind::TimeOut : WebErrorKind::None)
          << i << ": " << done[i]->error();
      EXPECT_EQ(done[i]->text(), c.timesOut ? "" : "in") << i;
    }
    EXPECT_EQ(server.Count("/held"), static_cast<std::size_t>(kExchanges));
  }
}

// Over TLS across a slow link a new connection costs two round trips, so two exchanges asked
// together, with the host's connection open from an earlier one, share it: the second waits for
// the first's answer, one round trip, instead. One that moves money still takes its own.
TEST_F(WebRequestTest, ExchangesAskedTogetherOverASlowTlsLinkShareTheOpenConnection) {
  struct Case {
    const char* what;
    engine::Delivery second;
    std::size_t connections;
  };
  for (const Case& c : {Case{"both repeatable", engine::Delivery::Repeatable, 1},
                        Case{"the second moves money", engine::Delivery::AtMostOnce, 2}}) {
    SCOPED_TRACE(c.what);
    engine::TempFolder folder;
    backend::Options link;
    link.apiKey = "reuse-key";
    link.loginSecretKey = "reuse-secret";
    link.tls = true;
    link.certificateFile = folder.path() + "/certificate.pem";
    link.latency = std::chrono::milliseconds(100);
    link.bandwidth = 10'000'000;
    std::unique_ptr<backend::LocalBackend> backend;
    testing_support::StartBackendWithPlayer(link, backend);
    // A fatal failure inside the helper returns only from the helper, so it has to be looked for
    // here before the backend is used.
    if (HasFatalFailure()) return;
    engine::EngineOptions options;
    // The client verifies the backend against the same certificate file that the backend was
    // given.
    options.http.caFile = link.certificateFile;
    Restart(options);
    host = engine().CreateObject("host")->AddComponent<Host>();
    const std::string url = backend->ApiBaseURL() + "gameVersionCheck";
    std::vector<std::shared_ptr<WebRequest>> done(3);
    std::vector<long> frames(3, 0);
    host->StartCoroutine(
        Fetch(WebRequest::Post(url, "{}", "application/json"), &done[0], &frames[0]));
    // The first exchange runs to its end before the others are asked, so that they find an open
    // connection to its host.
    ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done[0] != nullptr; }));
    auto second = WebRequest::Post(url, "{}", "application/json");
    // Set before the task sends the request, since the delivery decides whether it may wait behind
    // another exchange on a shared connection.
    second->SetDelivery(c.second);
    host->StartCoroutine(
        Fetch(WebRequest::Post(url, "{}", "application/json"), &done[1], &frames[1]));
    host->StartCoroutine(Fetch(second, &done[2], &frames[2]));
    ASSERT_TRUE(engine::RunUntil(engine(), [&] {
      return std::all_of(done.begin(), done.end(), [](auto& d) { return d != nullptr; });
    }));
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(done[i]->isNetworkError()) << i << ": " << done[i]->error();
    EXPECT_EQ(backend->Served().requests, 3u);
    // The first exchange's connection is included: 1 means that both later exchanges used it, 2
    // that the second of them opened its own.
    EXPECT_EQ(backend->Served().connections, c.connections);
    Restart();  // its kept connection closes before the backend stops
  }
}

// On loopback a new connection is up at once: with the host's set-up measured and its one
// connection busy with a slow answer, the next exchange still starts in the next frame, on a
// connection of its own, and its answer is handled first.
TEST_F(WebRequestTest, OnAFastLinkAnExchangeAskedBehindABusyOneStartsAtOnceAndEndsFirst) {
  Restart(OneStartPerFrame());
  host = engine().CreateObject("host")->AddComponent<Host>();
  ScriptedAnswer slow{200, "slow"};
  slow.delay = std::chrono::milliseconds(300);
  server.Answer("/slow", slow);
  server.Answer("/quick", 200, "quick");
  std::vector<std::shared_ptr<WebRequest>> done(3);
  std::vector<long> frames(3, 0);
  host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/quick")), &done[0], &frames[0]));
  // This leaves one idle connection to the host, which the slow exchange then takes.
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done[0] != nullptr; }));
  host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/slow")), &done[1], &frames[1]));
  host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/quick")), &done[2], &frames[2]));
  EXPECT_EQ(engine().http().waiting(), 2u);
  // One start a frame: the slow exchange goes first and the quick one in the frame after, though
  // the slow answer is still out. Had it been kept behind the busy connection, the count would
  // stay at 1.
  engine().Frame();
  EXPECT_EQ(engine().http().waiting(), 1u);
  engine().Frame();
  EXPECT_EQ(engine().http().waiting(), 0u);
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done[1] && done[2]; }));
  // The quick exchange was asked later and ends in an earlier frame, so it did not wait for the
  // 300 ms answer.
  EXPECT_LT(frames[2], frames[1]);
  EXPECT_EQ(done[2]->text(), "quick");
  EXPECT_EQ(server.Connections(), 2u);
}

TEST_F(WebRequestTest, DroppingTheOwnerWhileWaitingReleasesTheRequest) {
  ScriptedAnswer slow{200, "ok"};
  slow.delay = std::chrono::milliseconds(200);
  server.Answer("/slow", slow);
  int calls = 0;
  auto request = WebRequest::Get(server.Url("/slow"));
  std::weak_ptr<WebRequest> weak = request;
  host->StartCoroutine(Count(std::move(request), &calls));
  // This frame starts the exchange, so unlike the queued ones above it is in flight when its owner
  // is destroyed.
  engine().Frame();
  engine().Destroy(host->gameObject());
  engine().Frame();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(engine().http().pending(), 0u);
  // Further frames must not resume the destroyed task.
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(calls, 0);
}

TEST_F(WebRequestTest, AFinishedRequestMayOutliveItsEngine) {
  server.Answer("/done", 200, "ok");
  std::shared_ptr<WebRequest> done;
  long frame = 0;
  host->StartCoroutine(Fetch(WebRequest::Get(server.Url("/done")), &done, &frame));
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done != nullptr; }));
  Restart();  // the engine and its HTTP client go; the request is still held here
  EXPECT_EQ(done->text(), "ok");
  done.reset();  // must not touch the client that is gone
}

}  // namespace

}  // namespace fpsclient
