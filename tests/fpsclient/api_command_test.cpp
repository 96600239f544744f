/*
 * Runs the program's api command against a scripted HTTP server and checks both ends: the JSON
 * body that arrives and the text, document and exit status that come out. The endpoint name
 * becomes the last part of the URL and member=value arguments become the request record. Exit
 * status 0 means the backend did it, 1 that it refused or the exchange failed, and 2 that the
 * arguments were wrong and should be corrected. A last test pipes text through the json command,
 * which needs no server.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using testing_support::ProgramRun;
using testing_support::RunFpsclient;

class ApiCommandTest : public ::testing::Test {
 protected:
  // The settings are passed as environment variables. The base URL ends in a slash, so the
  // endpoint name can be appended directly: "/api/" and "login" give "/api/login".
  ProgramRun Api(const std::string& args) {
    return RunFpsclient(
        "FPSCLIENT_APIBASEURL=" + server.Url("/api/") + " FPSCLIENT_APIKEY=Qx7rKd4w",
        "--data " + data.path() + " " + args);
  }
  testing_support::ScriptedServer server;
  engine::TempFolder data;
};

TEST_F(ApiCommandTest, SendsOneRecordWithTheKeyFromTheSettingsAndPrintsTheCallback) {
  server.Answer("/api/verifyOTP", 200, R"({"status":1,"data":{"userId":5}})");
  // The quotes keep "Ann Lee" a single argument, and the dot places fullName and password inside
  // the nested data record.
  ProgramRun run = Api(
      ("api verifyOTP phoneNumber=98 OTP=123456 data.fullName='Ann Lee' data.password=pw --json"));
  ASSERT_EQ(run.status, 0) << run.out;
  auto doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["ok"], true);
  EXPECT_EQ(doc["result"]["record"]["status"], 1);
  EXPECT_EQ(doc["result"]["record"]["data"]["userId"], 5);
  EXPECT_EQ(doc["result"]["message"], R"({"status":1,"data":{"userId":5}})");
  // Fatal, because the next line reads the first log entry.
  ASSERT_FALSE(doc["log"].empty());
  EXPECT_EQ(doc["log"][0]["level"], "normal");
  for (auto& line : doc["log"]) {
    const std::string text = line["text"];
    EXPECT_EQ(text.find("123456"), std::string::npos) << text;
    EXPECT_EQ(text.find("Qx7rKd4w"), std::string::npos) << text;
  }
  // The log must hide the code and the key, but the request itself has to carry them in full.
  // at(0) throws if no request came, which fails the test.
  auto body = nlohmann::json::parse(server.RequestsTo("/api/verifyOTP").at(0).body);
  EXPECT_EQ(body["apiKey"], "Qx7rKd4w");
  EXPECT_EQ(body["data"]["fullName"], "Ann Lee");
  EXPECT_EQ(body["OTP"], "123456");
}

TEST_F(ApiCommandTest, TheProgramsOwnOutputHidesSecretsAsTheLogDoes) {
  // The answer's OTP differs from the one sent, so the search below tells a leaked reply from a
  // leaked argument.
  server.Answer("/api/verifyOTP", 200,
                R"({"status":1,"OTP":"654321","data":{"userId":5,"password":"s3cret-pw"}})");
  for (const char* format : {"", " --json"}) {
    ProgramRun run = Api(std::string("api verifyOTP phoneNumber=98 OTP=123456") + format);
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* secret : {"s3cret-pw", "654321", "123456", "Qx7rKd4w"})
      EXPECT_EQ(run.out.find(secret), std::string::npos) << secret << " in " << run.out;
    // An ordinary member must stay visible; dropping the whole record would also hide the secrets
    // but make the output useless.
    EXPECT_NE(run.out.find("userId"), std::string::npos) << run.out;
  }
  // A secret member keeps its name and has only its value replaced, while its neighbour userId is
  // unchanged.
  auto doc = nlohmann::json::parse(Api("api verifyOTP --json").out);
  EXPECT_EQ(doc["result"]["record"]["data"]["password"], "********");
  EXPECT_EQ(doc["result"]["record"]["data"]["userId"], 5);
}

TEST_F(ApiCommandTest, AFailedExchangeExitsOneWithTheFixedText) {
  server.Answer("/api/logout", 500, R"({"status":0})");
  ProgramRun run = Api(("api logout userId=3"));
  EXPECT_EQ(run.status, 1);
  // The message is a fixed text even though the 500 came with a body; the body still shows up in
  // the logged server response.
  EXPECT_NE(run.out.find("message: There was some problem at our server. Please try again."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("logout Server Response - {\"status\":0}"), std::string::npos) << run.out;
}

// Exit 0 is the backend's "done"; anything else says who said no and why, in text and in JSON.
TEST_F(ApiCommandTest, ARequestTheBackendOrTheTransportRefusesExitsOneSayingWhy) {
  // An empty kind and message mark a success, for which the error stream is empty and the document
  // has no error member.
  struct Case {
    const char* endpoint;
    testing_support::ScriptedAnswer answer;
    int status;
    const char* kind;
    const char* message;
  };
  // Which status means done depends on the endpoint: 2 is a refusal for forgotPassword but a
  // success for requestGameSession. A 200 whose body is not JSON counts as failed, not as refused.
  const Case cases[] = {
      {"login", {200, R"({"status":0})"}, 1, "refused", "login: the backend refused it (status 0)"},
      {"forgotPassword",
       {200, R"({"status":2})"},
       1,
       "refused",
       "forgotPassword: the backend refused it (status 2)"},
      {"login", {200, R"({"status":1})"}, 0, "", ""},
      {"requestGameSession", {200, R"({"status":2,"sessionId":"s"})"}, 0, "", ""},
      {"login",
       {503, "down"},
       1,
       "transport",
       "login: transport failure (HTTP status): HTTP/1.1 503"},
      {"login", {200, "not json"}, 1, "failed", "login: the answer is not the endpoint's record"},
  };
  for (const Case& c : cases) {
    server.Answer(std::string("/api/") + c.endpoint, c.answer);
    ProgramRun text = Api(std::string("api ") + c.endpoint);
    EXPECT_EQ(text.status, c.status) << c.endpoint << " " << c.answer.body;
    EXPECT_EQ(text.err, *c.message ? std::string("fpsclient api: ") + c.message + "\n" : "")
        << c.endpoint << " " << c.answer.body;
    ProgramRun json = Api(std::string("api ") + c.endpoint + " --json");
    EXPECT_EQ(json.status, c.status);
    auto doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["ok"], c.status == 0) << json.out;
    EXPECT_EQ(doc["exitCode"], c.status) << json.out;
    EXPECT_EQ(doc.contains("error"), c.status != 0) << json.out;
    if (*c.kind) {
      EXPECT_EQ(doc["error"]["kind"], c.kind) << json.out;
      EXPECT_EQ(doc["error"]["message"], c.message) << json.out;
    }
  }
}

// Stands outside the fixture because its base URL must point at no server at all.
TEST(ApiCommand, ANoAnswerSaysTheTransportsKindAndLibcurlsReason) {
  testing_support::TempFolder data;
  // A port nothing listens on: the connection is refused at once.
  ProgramRun run = RunFpsclient("FPSCLIENT_APIBASEURL=http://127.0.0.1:9/api/",
                                "api login --json --data " + data.path());
  EXPECT_EQ(run.status, 1) << run.out;
  auto doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["error"]["kind"], "transport");
  const std::string message = doc["error"]["message"];
  // Only the beginning is the program's own wording; the reason after the colon comes from
  // libcurl, so it is looked up as a part.
  EXPECT_TRUE(message.starts_with("login: transport failure (connection): ")) << message;
  EXPECT_NE(message.find("Couldn't connect to server"), std::string::npos) << message;
}

TEST_F(ApiCommandTest, UnknownEndpointsAndMembersAreUsageErrors) {
  // 4294967296 is 2 to the power 32, one more than 32 bits can hold, and "7x" shows that digits
  // followed by other characters are not cut down to 7. A record such as data takes values only
  // through its members, as in data.password=pw.
  const std::pair<const char*, const char*> cases[] = {
      {"api nosuch", "fpsclient api: unknown endpoint \"nosuch\"\n\nusage: fpsclient api"},
      {"api", "fpsclient api: no endpoint given"},
      {"api login nosuch=1", "the request has no member 'nosuch'"},
      {"api logout userId=abc", "'userId' is a whole number (32 bits), not 'abc'"},
      {"api logout userId=4294967296", "'userId' is a whole number (32 bits), not '4294967296'"},
      {"api logout userId=7x", "not '7x'"},
      {"api logout userId", "\"userId\" is not member=value"},
      {"api verifyOTP data=1", "'data' is a record"},
  };
  for (const auto& [args, says] : cases) {
    ProgramRun run = Api((args));
    EXPECT_EQ(run.status, 2) << args << "\n" << run.out;
    EXPECT_NE(run.err.find(says), std::string::npos) << args << "\n" << run.err;
  }
}

TEST(JsonCommand, ReadsAndWritesWithTheClientsOwnJson) {
  ProgramRun ok = RunFpsclient(R"(printf '{ "b" : [1, 2.50,,], "a":"\\u00e9/" }' |)", "json");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "{\"b\":[1,2.5],\"a\":\"\\u00e9/\"}\n");
  // Empty input is not an empty document: it fails with status 1 and a message on the error
  // stream.
  ProgramRun bad = RunFpsclient("printf '' |", "json");
  EXPECT_EQ(bad.status, 1);
  EXPECT_FALSE(bad.err.empty());
}

}  // namespace

}  // namespace fpsclient
