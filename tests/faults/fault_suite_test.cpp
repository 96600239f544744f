// The standing fault suite: one table of hostile server behaviours, run against both transports
// (the REST controller and the login server's form posts), each time for a request that may be
// repeated and for one that moves money or credit. Every row holds the transport to the same
// rules: the callback exactly once, the flags the behaviour deserves, a money-moving request read
// by the server at most once, an answer kept in memory only up to the limit, and no hang. Then
// hostile bodies in plain answers to the REST requests: each read as a record or refused, never
// a crash, and logged only as far as the log keeps a text.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "fpsclient/account/vessa_result.h"
#include "fpsclient/api/api_controller.h"
#include "fpsclient/api/end_points.h"
#include "fpsclient/api/log_mask.h"
#include "fpsclient/api/messages.h"
#include "fpsclient/kit/form_poster.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"
#include "support/hostile_server.h"

namespace fpsclient {

namespace {

using testing_support::HostileServer;
using testing_support::Hostility;

constexpr double kTimeOut = 1.0;
constexpr std::size_t kLimit = 1u << 20;

enum class Expect { Answer, HttpError, Failure };

struct Row {
  Hostility hostility;
  Expect transport;
};

const Row kRows[] = {
    {Hostility::DelayPastTimeOut, Expect::Failure},
    {Hostility::DropBeforeReading, Expect::Failure},
    {Hostility::DropAfterReading, Expect::Failure},
    {Hostility::Reset, Expect::Failure},
    {Hostility::TruncatedBody, Expect::Failure},
    {Hostility::SlowEndlessBody, Expect::Failure},
    {Hostility::StatusLineThenClose, Expect::Failure},
    {Hostility::ServerError, Expect::HttpError},
    {Hostility::OversizedBody, Expect::Failure},
    // Not asked for, so not undone: the body arrives as the bytes that were sent.
    {Hostility::CompressedBody, Expect::Answer},
    {Hostility::WrongContentType, Expect::Answer},
    {Hostility::InvalidUtf8, Expect::Answer},
    {Hostility::Http10Close, Expect::Answer},
    {Hostility::Redirect, Expect::Failure},
};

std::string Name(const Row& row, bool movesMoney) {
  return std::string(testing_support::HostilityName(row.hostility)) +
         (movesMoney ? ", a money-moving request" : ", a request that may be repeated");
}

class Host : public engine::Behaviour {};

class FaultSuite : public testing_support::EngineTest {
 protected:
  // A new server and engine for each row.
  void Fresh() {
    server.reset();
    server = std::make_unique<HostileServer>();
    engine::EngineOptions options;
    options.http.timeoutSeconds = kTimeOut;
    options.http.maxResponseBytes = kLimit;
    Restart(options);
    controller = engine().CreateObject("APIController")->AddComponent<APIController>();
    controller->baseURL = server->Url("/api/");
    controller->apiKey = "Qx7rKd4w";
    host = engine().CreateObject("host")->AddComponent<Host>();
    KeepAConnectionAlive();
  }

  // A plain exchange first, so the faulty one may find a kept-alive connection to reuse.
  void KeepAConnectionAlive() {
    bool done = false;
    controller->SendRequest<VersionCheckRequest, VersionCheckResponse>(
        {}, [&](bool, std::optional<VersionCheckResponse>, std::string) { done = true; },
        EndPoints::VERSION_CHECK);
    ASSERT_TRUE(engine::RunUntil(
        engine(), [&] { return done; }, 10));
    ASSERT_EQ(server->requests(), 1);
  }

  // Runs until the callback came and a little longer, so that a second call would be seen.
  void Finish(const int& calls) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine::RunUntil(
        engine(), [&] { return calls > 0; }, kTimeOut + 5))
        << "no callback";
    engine::RunUntilIdle(engine(), 0.2, 2);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, kTimeOut + 3) << "longer than the time-out allows";
    EXPECT_EQ(calls, 1);
  }

  void CheckServer(bool movesMoney) {
    if (movesMoney) {
      EXPECT_LE(server->requests(), 2) << "the server read the request twice";
    }
    EXPECT_LT(server->bodyBytesSent(), HostileServer::kHugeBytes / 2) << "read past the limit";
  }

  std::unique_ptr<HostileServer> server;
  APIController* controller = nullptr;
  Host* host = nullptr;
};

// A body the REST requests may meet in a plain 200 answer, and whether it reads as the record.
struct AnswerBody {
  const char* name;
  std::string body;
  bool reads;
};

// 100,000 levels followed by another member: about 200 KB.
std::string DeepJson() {
  constexpr std::size_t kLevels = 100000;
  return "{\"a\":" + std::string(kLevels, '[') + std::string(kLevels, ']') + ",\"status\":1}";
}

const AnswerBody kBodies[] = {
    {"deep JSON", DeepJson(), false},
    {"deep JSON as the last member",
     R"({"status":1,"gameURL":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
     false},
    {"oversized field", R"({"status":1,"gameURL":")" + std::string(400 * 1024, 'x') + "\"}", true},
    {"wrong separator between name and value", R"({"status";1})", false},
    {"wrong separator between members", R"({"status":1;"gameURL":"x"})", false},
    {"invalid UTF-8 in a name", "{\"st\xff\":1,\"status\":1}", false},
};

void PrintTo(const AnswerBody& body, std::ostream* out) {
  *out << body.name;
}

class FaultSuiteBodies : public FaultSuite, public testing::WithParamInterface<AnswerBody> {};

TEST_P(FaultSuiteBodies, TheRestTransportReadsOrRefusesAHostileBody) {
  const AnswerBody& body = GetParam();
  for (bool movesMoney : {false, true}) {
    SCOPED_TRACE(movesMoney ? "a money-moving request" : "a request that may be repeated");
    Fresh();
    const std::string endPoint =
        movesMoney ? EndPoints::WITHDRAW_PAYMENT : EndPoints::VERSION_CHECK;
    server->Answer("/api/" + endPoint, body.body);
    const std::size_t logged = logs().entries.size();
    int calls = 0;
    bool ok = false;
    bool record = false;
    std::string text;
    auto callback = [&](bool o, auto r, std::string t) {
      ++calls;
      ok = o;
      record = r.has_value();
      text = std::move(t);
    };
    if (movesMoney) {
      controller->SendRequest<WithdrawRequest, WithdrawResponse>({}, callback, endPoint);
    } else {
      controller->SendRequest<VersionCheckRequest, VersionCheckResponse>({}, callback, endPoint);
    }
    Finish(calls);
    EXPECT_EQ(ok, body.reads);
    EXPECT_EQ(record, body.reads);
    if (!body.reads) {
      EXPECT_EQ(text, APIController::kServerProblem);
      EXPECT_TRUE(Logged(endPoint + " answered with a body"));
    }
    for (std::size_t i = logged; i < logs().entries.size(); ++i) {
      EXPECT_LE(logs().entries[i].text.size(), kLoggedTextBytes + 1024) << "a log line too long";
    }
    CheckServer(movesMoney);
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, FaultSuiteBodies, testing::ValuesIn(kBodies),
                         [](const testing::TestParamInfo<AnswerBody>& info) {
                           std::string name;
                           bool upper = true;
                           for (const char* c = info.param.name; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) {
                               name += upper ? static_cast<char>(std::toupper(*c)) : *c;
                               upper = false;
                             } else {
                               upper = true;
                             }
                           }
                           return name;
                         });

TEST_F(FaultSuite, TheRestTransportHoldsAgainstEveryHostileServer) {
  for (const Row& row : kRows) {
    for (bool movesMoney : {false, true}) {
      SCOPED_TRACE(Name(row, movesMoney));
      Fresh();
      server->Behave(row.hostility);
      int calls = 0;
      bool ok = false;
      bool record = false;
      std::string text;
      auto callback = [&](bool o, auto r, std::string t) {
        ++calls;
        ok = o;
        record = r.has_value();
        text = std::move(t);
      };
      if (movesMoney) {
        controller->SendRequest<WithdrawRequest, WithdrawResponse>({}, callback,
                                                                   EndPoints::WITHDRAW_PAYMENT);
      } else {
        controller->SendRequest<VersionCheckRequest, VersionCheckResponse>(
            {}, callback, EndPoints::VERSION_CHECK);
      }
      Finish(calls);
      if (row.transport == Expect::Answer) {
        // The transport delivered; the record is there exactly when the body reads as one.
        EXPECT_EQ(ok, record);
      } else {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(record);
        EXPECT_EQ(text, APIController::kServerProblem);
      }
      if (row.hostility == Hostility::CompressedBody) {
        EXPECT_FALSE(ok) << "a gzip body is no JSON";
      }
      if (row.hostility == Hostility::WrongContentType || row.hostility == Hostility::Http10Close) {
        EXPECT_TRUE(ok && record);
        EXPECT_EQ(text, HostileServer::kBody);
      }
      CheckServer(movesMoney);
    }
  }
}

TEST_F(FaultSuite, TheFormPostsHoldAgainstEveryHostileServer) {
  for (const Row& row : kRows) {
    for (bool movesMoney : {false, true}) {
      SCOPED_TRACE(Name(row, movesMoney));
      Fresh();
      server->Behave(row.hostility);
      int calls = 0;
      bool networkError = false, httpError = false;
      std::size_t length = 0;
      engine::WebForm form;
      form.AddField("typ", movesMoney ? "6" : "1");
      kit::FormPoster(*host).POST(
          server->Url("/game/database.php"), form,
          [&](VessaResult& r) {
            ++calls;
            networkError = r.WWW->isNetworkError();
            httpError = r.WWW->isHttpError();
            length = r.WWW->text().size();
          },
          movesMoney ? engine::Delivery::AtMostOnce : engine::Delivery::Repeatable);
      Finish(calls);
      EXPECT_EQ(networkError, row.transport == Expect::Failure);
      EXPECT_EQ(httpError, row.transport == Expect::HttpError);
      EXPECT_LE(length, kLimit);
      CheckServer(movesMoney);
    }
  }
}

}  // namespace

}  // namespace fpsclient
