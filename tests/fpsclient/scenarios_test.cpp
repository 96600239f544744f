// The example scenarios of scenarios/: each with the one command that gives it a local backend
// seeded from its own fixtures, and against a backend set up by hand through the API (an account
// made with the code from the backend's console, a deposit), where the fixtures are already there.

#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local_backend.h"
#include "fpsclient/program.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;

// Plays the example scenarios in two ways. The fixture starts a backend inside the test process
// and hands its address and key to the program through the environment; an account is made there
// over HTTP, with the one-time code caught by a callback. The last test needs no fixture and lets
// the program bring up a backend for every .json file in the folder.
const std::string kScenarios = std::string(FPS_TEST_DATA_DIR) + "/../../scenarios/";
constexpr const char* kApiKey = "Qx7rKd4w";

class ScenariosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::Options options;
    options.apiKey = kApiKey;
    options.loginSecretKey = "scenario-secret";
    options.log = [](const std::string&) {};
    // The mutex allows the backend to report a code from a thread other than the test's.
    options.onOneTimeCode = [this](const std::string& phone, const std::string& code) {
      std::lock_guard lock(mutex_);
      codes_[phone] = code;
    };
    server_ = std::make_unique<backend::LocalBackend>(options);
    const auto started = server_->Start();
    ASSERT_TRUE(started) << started.error().message;
  }

  // The account the scenarios name: 9000000001, password "scenario-pass-1", Rs. 400.
  void MakeAccount() {
    httplib::Client client("127.0.0.1", server_->Port());
    // The body is taken by value, so the key is added to a copy. A failed ASSERT_TRUE leaves this
    // lambda only, and MakeAccount goes on to its next request.
    auto post = [&](const std::string& endPoint, Json body) {
      body["apiKey"] = kApiKey;
      auto answer = client.Post("/api/" + endPoint, body.dump(), "application/json");
      ASSERT_TRUE(answer);
      EXPECT_EQ(Json::parse(answer->body)["status"], 1) << endPoint << ": " << answer->body;
    };
    post("requestOTP", {{"phoneNumber", "9000000001"}, {"purpose", "register"}});
    std::string code;
    {
      // Read after the request was answered. The lock ends with this block, before the next
      // request, because std::mutex is not recursive and the callback takes it too.
      std::lock_guard lock(mutex_);
      code = codes_["9000000001"];
    }
    post("verifyOTP", {{"phoneNumber", "9000000001"},
                       {"purpose", "register"},
                       {"OTP", code},
                       {"data",
                        {{"fullName", "Meera Iyer"},
                         {"email", "meera@example.com"},
                         {"password", "scenario-pass-1"}}}});
    const auto credited = server_->CreditWallet("9000000001", 400);
    ASSERT_TRUE(credited) << credited.error().message;
  }

  testing_support::ProgramRun Run(const std::string& scenario) {
    return testing_support::RunFpsclient(
        "FPSCLIENT_APIBASEURL=" + server_->ApiBaseURL() + " FPSCLIENT_APIKEY=" + kApiKey,
        "run " + kScenarios + scenario);
  }

  std::unique_ptr<backend::LocalBackend> server_;
  std::mutex mutex_;
  std::map<std::string, std::string> codes_;
};

TEST_F(ScenariosTest, BlankFormsAreRefusedOnTheScreen) {
  auto run = Run("login_blank.json");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // Pins the number of steps in login_blank.json, so adding or removing one there means changing
  // it here.
  EXPECT_NE(run.out.find("passed: 15 steps"), std::string::npos) << run.out;
}

TEST_F(ScenariosTest, WithdrawalsTheTutorialGateAndTheEntryFeeHoldAgainstTheLocalBackend) {
  MakeAccount();
  auto run = Run("withdraw_and_play.json");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // Asks the backend itself once the program has ended, so the payment is confirmed apart from
  // what the game showed: 400 credited less 400 withdrawn leaves 0.
  const auto balance = server_->WalletBalance("9000000001");
  ASSERT_TRUE(balance) << balance.error().message;
  EXPECT_EQ(*balance, 0) << "the withdrawal of 400 was paid";
}

TEST(Scenarios, EveryFileRunsWithItsOwnLocalBackend) {
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(kScenarios)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    auto run = testing_support::RunFpsclient("", "run --local-backend " + entry.path().string());
    EXPECT_EQ(run.status, 0) << entry.path() << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find("passed: "), std::string::npos) << entry.path() << "\n" << run.out;
  }
  // With no files the loop would check nothing and still pass.
  EXPECT_GE(files, 2);
}

}  // namespace

}  // namespace fpsclient
