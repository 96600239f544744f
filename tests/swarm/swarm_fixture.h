#pragma once
// Swarms against the real local backend on loopback: each player's REST account of its scenario's
// "given" registered as the player starts, and a sign-in through the main menu to play.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "backend/local_backend.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/swarm/swarm.h"
#include "support/backend_with_player.h"

namespace fpsclient::swarm {

// Each player signs in with its own phone and password and sees its own name.
inline constexpr const char* kSignInScenario = R"({
  "given": {"accounts": [{"phone": "91{player:8}", "password": "pw-{player}",
                          "fullName": "Player {player}", "email": "p{player}@example.com"}]},
  "steps": [
    {"load": "MainMenu"}, {"idle": true},
    {"type": {"usernamePotrait": "91{player:8}", "passwordPotrait": "pw-{player}"}},
    {"tap": "OnLoginButtonClick"}, {"idle": true},
    {"expect": {"profile_fullNameText": "Player {player}", "loginPanel.active": false}}]})";

class SwarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::Options options;
    options.apiKey = "swarm-key";
    options.loginSecretKey = "swarm-secret";
    testing_support::StartBackendWithPlayer(std::move(options), server);
  }

  // The swarm's options against the backend: the scenario, its players and threads, each
  // player's accounts registered from its "given" before it starts.
  SwarmOptions Options(const std::string& scenario, std::uint64_t players, unsigned threads) {
    SwarmOptions options;
    options.scenarioName = "test.json";
    options.scenarioText = scenario;
    options.players = players;
    options.threads = threads;
    // Each swarm on phones of its own.
    options.dataRoot = data.path() + "/swarm-" + std::to_string(++swarms);
    engine::DeploymentSettings deployment;
    deployment.apiBaseURL = server->ApiBaseURL();
    deployment.apiKey = "swarm-key";
    options.game.deployment = deployment;
    options.game.scene = std::string("MainMenu");
    options.fixtures = [this](std::uint64_t, const Scenario& scenario) {
      return Register(scenario);
    };
    return options;
  }

  // The scenario's REST accounts, on the backend, each once across the test's swarms; the
  // players' threads take turns.
  engine::Result<void> Register(const Scenario& scenario) {
    if (!scenario.fixtures.contains("accounts")) return {};
    std::lock_guard lock(registering);
    for (auto& account : scenario.fixtures["accounts"]) {
      if (!registered.insert(account.value("phone", "")).second) continue;
      backend::RestAccount rest{.phone = account.value("phone", ""),
                                .fullName = account.value("fullName", ""),
                                .email = account.value("email", ""),
                                .password = account.value("password", ""),
                                .rupees = 0};
      if (auto added = server->AddAccount(rest); !added) {
        return engine::Error{engine::ErrorCode::Io, added.error().message};
      }
    }
    return {};
  }

  engine::TempFolder data;
  std::unique_ptr<backend::LocalBackend> server;
  std::mutex registering;
  std::set<std::string> registered;  // phones
  int swarms = 0;
};

}  // namespace fpsclient::swarm
