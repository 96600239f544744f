#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace {

struct ProgramRun {
  int status;
  std::string out;
};

// Runs the program through the shell with its output captured.
ProgramRun RunProgram(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class ApiCommandTest : public ::testing::Test {
 protected:
  std::string Command(const std::string& args) {
    return "FPSCLIENT_APIBASEURL=" + server.Url("/api/") + " FPSCLIENT_APIKEY=Qx7rKd4w " +
           FPSCLIENT_BINARY + " --data " + data.path() + " " + args + " 2>&1";
  }
  testing_support::ScriptedServer server;
  testing_support::TempFolder data;
};

TEST_F(ApiCommandTest, SendsOneRecordWithTheKeyFromTheSettingsAndPrintsTheCallback) {
  server.Answer("/api/verifyOTP", 200, R"({"status":1,"data":{"userId":5}})");
  ProgramRun run = RunProgram(Command(
      "api verifyOTP phoneNumber=98 OTP=123456 data.fullName='Ann Lee' data.password=pw --json"));
  ASSERT_EQ(run.status, 0) << run.out;
  auto doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["ok"], true);
  EXPECT_EQ(doc["record"]["status"], 1);
  EXPECT_EQ(doc["record"]["data"]["userId"], 5);
  EXPECT_EQ(doc["message"], R"({"status":1,"data":{"userId":5}})");
  ASSERT_FALSE(doc["log"].empty());
  EXPECT_EQ(doc["log"][0]["level"], "normal");
  for (auto& line : doc["log"]) {
    const std::string text = line["text"];
    EXPECT_EQ(text.find("123456"), std::string::npos) << text;
    EXPECT_EQ(text.find("Qx7rKd4w"), std::string::npos) << text;
  }
  auto body = nlohmann::json::parse(server.RequestsTo("/api/verifyOTP").at(0).body);
  EXPECT_EQ(body["apiKey"], "Qx7rKd4w");
  EXPECT_EQ(body["data"]["fullName"], "Ann Lee");
  EXPECT_EQ(body["OTP"], "123456");
}

TEST_F(ApiCommandTest, AFailedExchangeExitsOneWithTheFixedText) {
  server.Answer("/api/logout", 500, R"({"status":0})");
  ProgramRun run = RunProgram(Command("api logout userId=3"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("message: There was some problem at our server. Please try again."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("logout Server Response - {\"status\":0}"), std::string::npos) << run.out;
}

TEST_F(ApiCommandTest, UnknownEndpointsAndMembersAreUsageErrors) {
  for (const char* args :
       {"api nosuch", "api login nosuch=1", "api logout userId=abc", "api verifyOTP data=1"}) {
    ProgramRun run = RunProgram(Command(args));
    EXPECT_EQ(run.status, 2) << args << "\n" << run.out;
  }
}

TEST(JsonCommand, ReadsAndWritesWithTheClientsOwnJson) {
  ProgramRun ok =
      RunProgram(std::string("printf '{ \"b\" : [1, 2.50,,], \"a\":\"\\\\u00e9/\" }' | ") +
                 FPSCLIENT_BINARY + " json");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "{\"b\":[1,2.5],\"a\":\"\\u00e9/\"}\n");
  ProgramRun bad = RunProgram(std::string("printf '' | ") + FPSCLIENT_BINARY + " json 2>&1");
  EXPECT_EQ(bad.status, 1);
  EXPECT_FALSE(bad.out.empty());
}

}  // namespace
