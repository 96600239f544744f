// The backend over TLS with the certificate it makes for the run, behind a slow link: the client
// trusts it through caFile alone.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backend/local_backend.h"
#include "fpsclient/host/game.h"
#include "fpsclient/menu/api_manager.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/platform/engine/widgets.h"
#include "support/backend_with_player.h"

namespace fpsclient {

namespace {

using namespace std::chrono_literals;

// Gives the coroutines below a component to run on; it adds nothing of its own.
class Host : public engine::Behaviour {};

// Stores the request in out only after Send has finished, so a pointer that is no longer null is
// the sign of completion the tests wait for. The pointer out refers to a local of the test, which
// has to live until then.
engine::Task Fetch(std::shared_ptr<engine::WebRequest> request,
                   std::shared_ptr<engine::WebRequest>* out) {
  co_await request->Send();
  *out = request;
}

// Each test gets a backend of its own, serving TLS behind the link, and launches games against it
// that differ only in the caFile they are given.
class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::Options options;
    options.apiKey = "tls-key";
    options.loginSecretKey = "tls-secret";
    options.tls = true;
    options.certificateFile = data.path() + "/certificate.pem";
    // The latency is a whole round trip, so each way costs 5 ms, and at 10 Mbit/s 1,000 bytes add
    // 0.8 ms on the wire.
    options.latency = 10ms;
    options.bandwidth = 10'000'000;
    testing_support::StartBackendWithPlayer(std::move(options), server);
  }

  // Starts a game on the main menu against this test's backend; an empty caFile means no bundle. A
  // failed start is recorded as a test failure and returned as null, so callers assert the pointer
  // before they use it.
  std::unique_ptr<Game> Launch(const std::string& caFile) {
    engine::DeploymentSettings deployment;
    deployment.apiBaseURL = server->ApiBaseURL();
    deployment.apiKey = "tls-key";
    deployment.caFile = caFile;
    GameOptions options;
    options.deployment = deployment;
    options.dataFolder = data.path() + "/save";
    options.simulatedClock = true;
    options.scene = std::string("MainMenu");
    auto game = Game::Create(std::move(options));
    EXPECT_TRUE(game) << game.error().message;
    return game ? std::move(*game) : nullptr;
  }

  // Declared before the server, so it is destroyed after it: the folder object outlives the
  // backend whose certificate file lies in it.
  engine::TempFolder data;
  std::unique_ptr<backend::LocalBackend> server;
};

TEST_F(TlsTest, TheClientSignsInTrustingTheRunsCertificateThroughCaFile) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; the port after the colon differs from run to run.
  EXPECT_EQ(server->ApiBaseURL().rfind("https://127.0.0.1:", 0), 0u) << server->ApiBaseURL();
  std::ifstream file(data.path() + "/certificate.pem");
  const std::string pem{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u) << pem;

  auto game = Launch(data.path() + "/certificate.pem");
  ASSERT_TRUE(game && game->RunUntilIdle());
  ASSERT_NE(APIManager::Instance(), nullptr);
  // Setting the text does not stand in for the event, so both are done: code that reads the field
  // and code that listens for changes see the same value.
  for (auto [path, text] :
       {std::pair{"usernamePotrait", "9000000001"}, std::pair{"passwordPotrait", "pw-1234"}}) {
    auto* field = game->Find(path)->GetComponent<engine::InputField>();
    field->text = text;
    field->onValueChanged.Invoke(text);
  }
  game->Find("OnLoginButtonClick")->GetComponent<engine::Button>()->onClick.Invoke();
  ASSERT_TRUE(game->RunUntilIdle());
  EXPECT_TRUE(APIManager::Instance()->isUserLoggedIn);
  EXPECT_EQ(APIManager::Instance()->walletPoints, 75);
  // Every exchange went through the link, each on a connection it counted.
  const backend::Traffic served = server->Served();
  EXPECT_GE(served.requests, 2u);
  // The link counts bursts of client bytes, not HTTP requests, and a TLS handshake sends bytes
  // too, so there may be more flights than requests.
  EXPECT_GE(served.flights, served.requests);
  // The servers' own time is counted (the sign-in's password check is slow on purpose), and it
  // lies within the link's turns: from a request's arrival to its answer's leaving.
  const std::vector<backend::LinkTurn> turns = server->LinkTurns();
  ASSERT_EQ(turns.size(), served.flights);
  EXPECT_TRUE(turns.front().connected);
  std::chrono::steady_clock::duration turnsTime{};
  for (const backend::LinkTurn& t : turns) {
    // A turn whose answer never arrived keeps the default time point. Subtracting its sent time
    // from that would give a huge negative span and spoil the sum, so such turns are left out.
    if (t.answered != std::chrono::steady_clock::time_point{}) turnsTime += t.answered - t.sent;
  }
  EXPECT_GT(served.answering.count(), 0);
  EXPECT_LT(served.answering, turnsTime);
}

// The failure has to come from the handshake itself: the error is of the TLS kind, and the
// server's count of requests stays at zero because no HTTP request got through to it.
TEST_F(TlsTest, WithoutCaFileTheExchangeFailsNamingTheCertificate) {
  auto game = Launch("");
  ASSERT_TRUE(game);
  game->Frame();
  auto* host = game->engine().CreateObject("host")->AddComponent<Host>();
  std::shared_ptr<engine::WebRequest> done;
  host->StartCoroutine(Fetch(
      engine::WebRequest::Post(server->ApiBaseURL() + "gameVersionCheck", "{}", "application/json"),
      &done));
  ASSERT_TRUE(engine::RunUntil(game->engine(), [&] { return done != nullptr; }));
  EXPECT_TRUE(done->isNetworkError());
  EXPECT_EQ(done->errorKind(), engine::WebErrorKind::Tls) << done->error();
  EXPECT_NE(done->error().find("certificate"), std::string::npos) << done->error();
  EXPECT_EQ(server->Served().requests, 0u);
}

// The bundle is the client's whole trust, read into a store once for its connections: a new
// connection (each of these goes on one of its own) does not go back to the file, nor to the
// system's certificate folder, whose lookups would reread the file with every set-up.
TEST_F(TlsTest, TheBundleIsReadOnceAndServesEveryNewConnection) {
  // A copy, so that spoiling the bundle later leaves the certificate file the backend wrote
  // untouched.
  const std::string bundle = data.path() + "/trust.pem";
  {
    std::ifstream in(data.path() + "/certificate.pem");
    // The temporary stream closes at the end of this statement, so the whole bundle is on disk
    // before the game is launched with it.
    std::ofstream(bundle) << in.rdbuf();
  }
  auto game = Launch(bundle);
  ASSERT_TRUE(game);
  game->Frame();
  auto* host = game->engine().CreateObject("host")->AddComponent<Host>();
  // The fatal assertion inside leaves only this lambda, not the test; it keeps a request that
  // never finished from being dereferenced on the next line.
  auto check = [&](const char* when) {
    std::shared_ptr<engine::WebRequest> done;
    auto request = engine::WebRequest::Post(server->ApiBaseURL() + "gameVersionCheck",
                                            R"({"apiKey":"tls-key","version":"5","gameId":3})",
                                            "application/json");
    request->SetDelivery(engine::Delivery::AtMostOnce);
    host->StartCoroutine(Fetch(request, &done));
    ASSERT_TRUE(engine::RunUntil(game->engine(), [&] { return done != nullptr; })) << when;
    EXPECT_FALSE(done->isNetworkError()) << when << ": " << done->error();
  };
  check("with the bundle as written");
  // Taken after the first check, so the final comparison sees the second one alone. Exactly one
  // more connection means that check made a new TLS set-up while the file already held no
  // certificate.
  const std::size_t connections = server->Served().connections;
  std::ofstream(bundle, std::ios::trunc) << "not a certificate\n";
  check("after the file changed");
  EXPECT_EQ(server->Served().connections, connections + 1);
}

// A bundle the client cannot use refuses the exchange before any connection, naming the file; once
// the file is good, the next exchange uses it.
TEST_F(TlsTest, ABundleThatCannotBeUsedRefusesTheExchangeNamingIt) {
  struct Case {
    const char* what;
    // Null and empty text are different cases: null leaves the file absent, while empty text still
    // creates a file of zero bytes.
    const char* text;  // nullptr: no file
  };
  for (const Case& c : {Case{"no file", nullptr}, Case{"no certificate in it", "not a pem\n"},
                        Case{"an empty file", ""}}) {
    // The case's name goes into the file name, as in "bundle, no file.pem", so no case finds a
    // file left by an earlier one, and the path searched for in the error is unique to the case.
    const std::string bundle = data.path() + "/bundle, " + c.what + ".pem";
    if (c.text) std::ofstream(bundle) << c.text;
    auto game = Launch(bundle);
    ASSERT_TRUE(game) << c.what;
    game->Frame();
    auto* host = game->engine().CreateObject("host")->AddComponent<Host>();
    // Returns the finished request, or null after a timeout. A lambda that returns a value cannot
    // use a fatal assertion, so the callers assert the result.
    auto fetch = [&] {
      std::shared_ptr<engine::WebRequest> done;
      host->StartCoroutine(Fetch(
          engine::WebRequest::Post(server->ApiBaseURL() + "gameVersionCheck",
                                   R"({"apiKey":"tls-key","version":"5"})", "application/json"),
          &done));
      EXPECT_TRUE(engine::RunUntil(game->engine(), [&] { return done != nullptr; })) << c.what;
      return done;
    };
    // One server serves all the cases, and each case ends with a request that is answered, so the
    // refusal is measured against the count so far and not against zero.
    const std::size_t before = server->Served().requests;
    auto refused = fetch();
    ASSERT_TRUE(refused) << c.what;
    EXPECT_TRUE(refused->isNetworkError()) << c.what;
    EXPECT_EQ(refused->errorKind(), engine::WebErrorKind::Tls)
        << c.what << ": " << refused->error();
    EXPECT_NE(refused->error().find(bundle), std::string::npos)
        << c.what << ": " << refused->error();
    EXPECT_EQ(server->Served().requests, before) << c.what;

    std::ifstream good(data.path() + "/certificate.pem");
    // Written to the same path while the same game keeps running, so the second fetch shows that a
    // failed load is not remembered. In the first case this also creates the file.
    std::ofstream(bundle, std::ios::trunc) << good.rdbuf();
    auto answered = fetch();
    ASSERT_TRUE(answered) << c.what;
    EXPECT_FALSE(answered->isNetworkError()) << c.what << ": " << answered->error();
  }
}

// Every case begins with options that have both keys set and spoils one thing. The constructor
// accepts them all; it is Start that reports the Invalid error.
TEST(TlsOptionsTest, AStartItCannotServeAsAskedIsRefused) {
  struct Case {
    const char* what;
    std::function<void(backend::Options&)> change;
  };
  const std::vector<Case> cases = {
      {"TLS without a file for the certificate", [](backend::Options& o) { o.tls = true; }},
      {"a negative round trip", [](backend::Options& o) { o.latency = -1ms; }},
      {"a negative bandwidth", [](backend::Options& o) { o.bandwidth = -1; }},
  };
  for (const Case& c : cases) {
    backend::Options options;
    options.apiKey = "tls-key";
    options.loginSecretKey = "tls-secret";
    // Swallows the log lines, so the refusals leave no noise in the test output.
    options.log = [](const std::string&) {};
    c.change(options);
    backend::LocalBackend server(options);
    const auto started = server.Start();
    ASSERT_FALSE(started) << c.what;
    EXPECT_EQ(started.error().kind, backend::ErrorKind::Invalid) << c.what;
  }
}

}  // namespace

}  // namespace fpsclient
