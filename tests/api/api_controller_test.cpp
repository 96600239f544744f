/*
 * Checks APIController against a scripted server, together with the singleton lookup, the masking
 * of secrets in logs and the JSON form of the messages. A controller test sets an answer, sends a
 * request, runs the engine until idle and then inspects what the callback received, what was
 * logged or what the server got. A callback runs in a later frame than its request, so results are
 * read only after the engine has run. The masking and message tests work on plain text and need no
 * engine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fpsclient/api/api_controller.h"
#include "fpsclient/api/end_points.h"
#include "fpsclient/api/log_mask.h"
#include "fpsclient/api/messages.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using testing_support::ScriptedServer;

// Holds what one callback received. count tells a callback that never came from one that came
// twice, and frame stays at -1 until the first call.
template <class R>
struct Call {
  int count = 0;
  bool ok = false;
  std::optional<R> record;
  std::string text;
  long frame = -1;
};

class APIControllerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    controller = engine().CreateObject("APIController")->AddComponent<APIController>();
    // The base URL ends in a slash because endpoints are joined to it unchanged: "/api/" and
    // "login" give "/api/login".
    controller->baseURL = server.Url("/api/");
    controller->apiKey = "Qx7rKd4w";
  }

  // Returns a reference into a Call that both the callback and the calls list own. It therefore
  // stays valid to the end of the test, even when the callback is dropped without being run.
  template <class Req, class Res>
  Call<Res>& Send(Req request, const char* endPoint) {
    auto call = std::make_shared<Call<Res>>();
    calls.push_back(call);
    controller->SendRequest<Req, Res>(
        std::move(request),
        [this, call](bool ok, std::optional<Res> r, std::string text) {
          ++call->count;
          call->ok = ok;
          call->record = std::move(r);
          call->text = std::move(text);
          call->frame = engine().frameCount();
        },
        endPoint);
    return *call;
  }

  ScriptedServer server;
  APIController* controller = nullptr;
  // shared_ptr<void> lets one list hold Calls of different record types, and each is still
  // destroyed as its real type.
  std::vector<std::shared_ptr<void>> calls;
};

TEST_F(APIControllerTest, EndpointsAreAppendedToTheBaseUrlAsTheyAre) {
  // The member "x" is in the answer to show that unknown members are skipped and do not fail the
  // read.
  server.Answer("/api/login", 200, R"({"status":1,"data":{"userId":7,"fullName":"A"},"x":[1]})");
  const long sentAt = engine().frameCount();
  auto& call = Send<LoginRequest, LoginResponse>({"k", "9999", "pw"}, EndPoints::USER_LOGIN);
  EXPECT_EQ(call.count, 0) << "the callback never runs inside SendRequest";
  engine::RunUntilIdle(engine());
  ASSERT_EQ(call.count, 1);
  EXPECT_GT(call.frame, sentAt);
  EXPECT_TRUE(call.ok);
  ASSERT_TRUE(call.record);
  EXPECT_EQ(call.record->status, 1);
  EXPECT_EQ(call.record->data.userId, 7);
  EXPECT_EQ(call.text, R"({"status":1,"data":{"userId":7,"fullName":"A"},"x":[1]})");
  auto received = server.RequestsTo("/api/login");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Header("Content-Type"), "application/json");
}

// The server's own message does not reach the callback, which gets the fixed sentence. The body
// can then be found only in the log.
TEST_F(APIControllerTest, AServerErrorGivesTheFixedTextButTheBodyIsStillLogged) {
  server.Answer("/api/login", 500, R"({"status":0,"message":"db down"})");
  auto& call = Send<LoginRequest, LoginResponse>({}, EndPoints::USER_LOGIN);
  engine::RunUntilIdle(engine());
  ASSERT_EQ(call.count, 1);
  EXPECT_FALSE(call.ok);
  EXPECT_FALSE(call.record);
  EXPECT_EQ(call.text, "There was some problem at our server. Please try again.");
  EXPECT_TRUE(
      Logged("login<color=green><b> Server Response - </b></color>{\"status\":0,\"message\":\"db "
             "down\"}"));
  EXPECT_TRUE(Logged("login<color=green> No Response from server - </color>"));
}

// ok alone does not promise a record: an empty body with status 200 gives ok and no record, so
// callers must test the optional before using it.
TEST_F(APIControllerTest, AnEmptyBodyIsASuccessWithoutARecord) {
  server.Answer("/api/logout", 200, "");
  auto& call = Send<LogoutRequest, LogoutResponse>({}, EndPoints::USER_LOGOUT);
  engine::RunUntilIdle(engine());
  ASSERT_EQ(call.count, 1);
  EXPECT_TRUE(call.ok);
  EXPECT_FALSE(call.record);
  EXPECT_EQ(call.text, "");
}

TEST_F(APIControllerTest, ABodyThatIsNotTheRecordIsAFailedExchange) {
  // The bodies fail in turn as text that is not JSON, as an array where an object is needed, and
  // as a member of the wrong type. Status 200 does not rescue them.
  for (const char* body : {"<html>gateway</html>", "[1,2]", R"({"status":"one"})"}) {
    server.Answer("/api/logout", 200, body);
    auto& call = Send<LogoutRequest, LogoutResponse>({}, EndPoints::USER_LOGOUT);
    engine::RunUntilIdle(engine());
    ASSERT_EQ(call.count, 1) << body;
    EXPECT_FALSE(call.ok) << body;
    EXPECT_FALSE(call.record) << body;
    EXPECT_EQ(call.text, APIController::kServerProblem) << body;
  }
}

TEST_F(APIControllerTest, NoConnectionGivesTheFixedFailureText) {
  // Nothing is expected to listen on port 1 of the local machine, so the connection fails without
  // any outside network.
  controller->baseURL = "http://127.0.0.1:1/api/";
  auto& call = Send<LogoutRequest, LogoutResponse>({}, EndPoints::USER_LOGOUT);
  engine::RunUntilIdle(engine());
  ASSERT_EQ(call.count, 1);
  EXPECT_FALSE(call.ok);
  EXPECT_EQ(call.text, APIController::kServerProblem);
}

// GetRequest differs from SendRequest here: on success SendRequest passes the body as text, while
// GetRequest passes a fixed sentence, so the record is the way to the data.
TEST_F(APIControllerTest, AGetPassesTheFixedSuccessTextNeverTheBody) {
  server.Answer("/api/requestSession", 200, R"({"status":1,"sessionId":"s"})");
  Call<RequestGameSessionResponse> call;
  controller->GetRequest<RequestGameSessionResponse>(
      [&](bool ok, std::optional<RequestGameSessionResponse> r, std::string text) {
        ++call.count;
        call.ok = ok;
        call.record = r;
        call.text = text;
      },
      EndPoints::REQUEST_SESSION);
  engine::RunUntilIdle(engine());
  ASSERT_EQ(call.count, 1);
  EXPECT_TRUE(call.ok);
  EXPECT_EQ(call.text, "No error at server level");
  ASSERT_TRUE(call.record);
  EXPECT_EQ(call.record->sessionId, "s");
  auto r = server.RequestsTo("/api/requestSession").at(0);
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
}

TEST_F(APIControllerTest, TheLoginLogLineShowsThePhoneButNeitherPasswordNorKey) {
  server.Answer("/api/login", 200, R"({"status":0})");
  Send<LoginRequest, LoginResponse>({"Qx7rKd4w", "9876543210", "hunter2!"}, EndPoints::USER_LOGIN);
  engine::RunUntilIdle(engine());
  // The checks for absence would also pass on an empty log, so this flag proves that the request
  // line was written.
  bool sawRequest = false;
  for (auto& e : logs().entries) {
    EXPECT_EQ(e.text.find("hunter2!"), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find("Qx7rKd4w"), std::string::npos) << e.text;
    // rfind with position 0 matches only at the start of the line, which makes this a prefix test.
    if (e.text.rfind("login<color=red><b> JSON REQUEST - </b></color>", 0) == 0) {
      sawRequest = true;
      EXPECT_NE(e.text.find("9876543210"), std::string::npos);
    }
  }
  EXPECT_TRUE(sawRequest);
  // The wire still carries them.
  auto body = nlohmann::json::parse(server.RequestsTo("/api/login").at(0).body);
  EXPECT_EQ(body["password"], "hunter2!");
}

TEST_F(APIControllerTest, CallbacksComeInTheOrderTheAnswersArrive) {
  // The login is sent first but answered 300 ms late, so the logout must overtake it. Were
  // requests queued one behind the other, the order would be login, logout.
  testing_support::ScriptedAnswer slow{200, R"({"status":1})"};
  slow.delay = std::chrono::milliseconds(300);
  server.Answer("/api/login", slow);
  server.Answer("/api/logout", 200, R"({"status":1})");
  std::vector<std::string> order;
  controller->SendRequest<LoginRequest, LoginResponse>(
      {}, [&](bool, std::optional<LoginResponse>, std::string) { order.push_back("login"); },
      EndPoints::USER_LOGIN);
  controller->SendRequest<LogoutRequest, LogoutResponse>(
      {}, [&](bool, std::optional<LogoutResponse>, std::string) { order.push_back("logout"); },
      EndPoints::USER_LOGOUT);
  engine::RunUntilIdle(engine());
  EXPECT_EQ(order, (std::vector<std::string>{"logout", "login"}));
}

TEST_F(APIControllerTest, DestroyingTheControllerWhileWaitingMeansNoCallback) {
  testing_support::ScriptedAnswer slow{200, R"({"status":1})"};
  slow.delay = std::chrono::milliseconds(200);
  server.Answer("/api/login", slow);
  auto& call = Send<LoginRequest, LoginResponse>({}, EndPoints::USER_LOGIN);
  engine().Destroy(controller->gameObject());
  // The request must be gone within these two frames, not linger until its delayed answer comes.
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(engine().http().pending(), 0u);
  // Running on to idle shows that no late callback follows.
  engine::RunUntilIdle(engine());
  EXPECT_EQ(call.count, 0);
}

TEST_F(APIControllerTest, ATaskPerRequestThousandsInFlightEachCallBackOnce) {
  server.Answer("/api/logout", 200, R"({"status":1})");
  // One slot per request, because in a single total a lost callback and a doubled one would cancel
  // out.
  std::vector<int> counts(1000);
  // No frame runs inside this loop, so all 1000 requests are under way together before the first
  // callback can come.
  for (int i = 0; i < 1000; ++i) {
    controller->SendRequest<LogoutRequest, LogoutResponse>(
        {"k", i},
        [&counts, i](bool ok, std::optional<LogoutResponse>, std::string) {
          if (ok) ++counts[i];
        },
        EndPoints::USER_LOGOUT);
  }
  ASSERT_TRUE(engine::RunUntilIdle(engine(), 1.0, 60));
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(counts[i], 1) << i;
}

// A type of its own for the next test, so no other object can be found as its instance.
struct InstanceProbe : Singleton<InstanceProbe> {};

TEST_F(APIControllerTest, InstanceFindsTheLiveObjectAndNeverCreatesOne) {
  EXPECT_EQ(InstanceProbe::Instance(), nullptr);
  auto* first = engine().CreateObject("probe")->AddComponent<InstanceProbe>();
  EXPECT_EQ(InstanceProbe::Instance(), first);
  engine().Destroy(first->gameObject());
  // The lookup is checked after a frame has run, since the test relies on the destroyed object
  // being gone by then.
  engine().Frame();
  EXPECT_EQ(InstanceProbe::Instance(), nullptr);
  auto* second = engine().CreateObject("probe2")->AddComponent<InstanceProbe>();
  // A lookup that held on to the first object, or to the null result after it, would fail here.
  EXPECT_EQ(InstanceProbe::Instance(), second);
}

struct MaskCase {
  std::string in;
  std::string out;
};

// Names must match in full, so "apiKeys" stays, and so does "password" when it is a value. The
// whole value is replaced whatever its type: a number, null, an array or an object. An escaped
// quote does not end a string, and a bracket inside a string does not end an array. A value that
// is cut off is masked to the end of the text, and text that is not JSON is masked too. Spacing
// outside the values is kept.
TEST(MaskSecrets, HidesSecretMembersAtAnyDepthAndKeepsEverythingElse) {
  const MaskCase cases[] = {
      {R"({"apiKey":"k","phoneNumber":"1"})", R"({"apiKey":"********","phoneNumber":"1"})"},
      {"{\n    \"password\": \"p\\\"q\",\n    \"x\": 1\n}",
       "{\n    \"password\": \"********\",\n    \"x\": 1\n}"},
      {R"({"data":{"fullName":"A","password":"s3"},"OTP":"123456"})",
       R"({"data":{"fullName":"A","password":"********"},"OTP":"********"})"},
      {R"({"OTP":123456,"n":[{"apiKey":null}]})",
       R"({"OTP":"********","n":[{"apiKey":"********"}]})"},
      {R"({"note":"password","apiKeys":"v"})", R"({"note":"password","apiKeys":"v"})"},
      {R"({"OTP":["1234",{"x":"]"}],"password":{"p":"s3"},"n":1})",
       R"({"OTP":"********","password":"********","n":1})"},
      {R"({"apiKey":[{"k":"cut)", R"({"apiKey":"********")"},
      {"not json \"password\": \"x", "not json \"password\": \"********\""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskSecrets(c.in), c.out) << c.in;
}

TEST(ForLog, ALongTextShowsItsFirst64KiBMaskedAndItsFullLength) {
  // Six characters precede the filler and fourteen follow it up to the value's opening quote: 6 +
  // (limit - 20) + 14 is exactly the limit. The shown part thus ends just as the secret's value
  // begins.
  const std::string filler(kLoggedTextBytes - 20, 'x');
  // The secret's value straddles the cut: what is left of it is masked all the same.
  const std::string text = "{\"a\":\"" + filler + "\",\"password\":\"" + std::string(100, 's') +
                           "\"}" + std::string(100000, ' ');
  const std::string line = ForLog(text);
  // The allowance of 40 covers the mask with its closing quote and the note about the full length.
  EXPECT_LE(line.size(), kLoggedTextBytes + 40);
  EXPECT_EQ(line.find("sss"), std::string::npos);
  EXPECT_NE(line.find("\"password\":\"********\""), std::string::npos);
  EXPECT_NE(line.find("[... " + std::to_string(text.size()) + " bytes in all]"), std::string::npos);
  // A cut inside a character of several bytes moves back to its start.
  const std::string accents = std::string(kLoggedTextBytes - 1, 'a') + "\xC3\xA9tail";
  // The two-byte character starts at the last byte within the limit, so it is left out whole. The
  // space in its place already belongs to the closing note.
  EXPECT_EQ(ForLog(accents).substr(0, kLoggedTextBytes),
            std::string(kLoggedTextBytes - 1, 'a') + " ");
  // A text within the limit gets no note and is only masked.
  EXPECT_EQ(ForLog(R"({"OTP":"1"})"), MaskSecrets(R"({"OTP":"1"})"));
}

// Cutting applies to the log alone. The note must give the length of the whole body, not of the
// part shown.
TEST_F(APIControllerTest, AHugeAnswerIsLoggedInPart) {
  const std::string body = R"({"status":1,"x":")" + std::string(200000, 'y') + R"("})";
  server.Answer("/api/login", 200, body);
  auto& call = Send<LoginRequest, LoginResponse>({}, EndPoints::USER_LOGIN);
  engine::RunUntilIdle(engine());
  ASSERT_EQ(call.count, 1);
  EXPECT_EQ(call.text, body) << "the callback still has the whole body";
  bool found = false;
  for (auto& e : logs().entries) {
    // The extra 200 bytes leave room for the endpoint, the label and the closing note around the
    // shown text.
    EXPECT_LE(e.text.size(), kLoggedTextBytes + 200);
    found =
        found || e.text.find(std::to_string(body.size()) + " bytes in all") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

// Members are written in the order they are declared, and numbers stay unquoted: version is the
// text "5" while gameId is the number 3. The requests are filled by position, so moving a member
// would change both these initialisers and the wire text.
TEST(Messages, TheWireFormatKeepsOrderTypesAndNesting) {
  VersionCheckRequest version{"k", "5", 3};
  EXPECT_EQ(engine::json::Write(version), R"({"apiKey":"k","version":"5","gameId":3})");

  VerifyOTPRequest verify{"k", "99", "register", "1234", {"Ann", "a@b.c", "pw"}};
  EXPECT_EQ(engine::json::Write(verify),
            R"({"apiKey":"k","phoneNumber":"99","purpose":"register","OTP":"1234",)"
            R"("data":{"fullName":"Ann","email":"a@b.c","password":"pw"}})");

  EXPECT_EQ(engine::json::Write(GameBetActivityRequest{"u", 3, 20}),
            R"({"username":"u","gameId":3,"gameBetPoints":20})");
  EXPECT_EQ(engine::json::Write(GamePlayActivityRequest{"u", "t", 3, 1}),
            R"({"username":"u","gameToken":"t","gameId":3,"gameWinStatus":1})");
  EXPECT_EQ(engine::json::Write(WithdrawRequest{"k", 1, "b", "n", "12", "IFSC", 15000}),
            R"({"apiKey":"k","userId":1,"beneficiaryName":"b","bankName":"n",)"
            R"("bankAccountNumber":"12","ifscCode":"IFSC","amount":15000})");
  EXPECT_EQ(engine::json::Write(StoreGameSessionDataRequestBody{"k", "s", 1, 3, {0, 12.5, 1}}),
            R"({"apiKey":"k","sessionId":"s","userId":1,"gameId":3,)"
            R"("data":{"hasCrashed":0,"finishTime":12.5,"hasFinished":1}})");
  // Unset members are written too.
  EXPECT_EQ(engine::json::Write(LogoutRequest{}), R"({"apiKey":"","userId":0})");
}

// No matches played is a normal answer and must read as an empty list, not as a failure. The
// second text carries an extra member "test", which is skipped.
TEST(Messages, AnEmptyMatchListIsAValidList) {
  auto r = engine::json::Read<GamesPlayedByUserResponseBody>(R"({"status":1,"data":[]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 1);
  EXPECT_TRUE(r->data.empty());
  auto full = engine::json::Read<GamesPlayedByUserResponseBody>(
      R"({"status":1,"test":0,"data":[{"opponentPlayer":"B","betAmount":20,"winAmount":36,"winStatus":1,"gamePlayedOn":"2026-12-01"}]})");
  ASSERT_TRUE(full);
  ASSERT_EQ(full->data.size(), 1u);
  EXPECT_EQ(full->data[0].winAmount, 36);
}

}  // namespace

}  // namespace fpsclient
