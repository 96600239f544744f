#pragma once
// An engine whose deployment points the login settings at a scripted server, with a behaviour to
// run tasks on and a folder for resources assets of the test's own.

#include <fstream>
#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "support/engine_fixture.h"
#include "support/scripted_server.h"

namespace fpsclient::kit_test {

inline constexpr const char* kSecret = "Kx9!dataStoreSecret";
inline constexpr const char* kSalt = "ASNFZ4mrze/+3LqYdg==";  // 13 bytes

class Host : public engine::Behaviour {};

class KitTest : public testing_support::EngineTest {
 protected:
  void SetUp() override { UseDeployment(Deployment()); }

  engine::DeploymentSettings Deployment() const {
    engine::DeploymentSettings d;
    d.loginServer.hostPath = server.Url("/game");
    d.loginServer.secretKey = kSecret;
    d.encryptionSalt = kSalt;
    return d;
  }
  void UseDeployment(engine::DeploymentSettings d) {
    engine().SetDeployment(std::move(d));
    host = engine().CreateObject("host")->AddComponent<Host>();
  }
  // Restarts the engine on a resources folder holding only the given assets.
  void UseResources(const std::vector<std::pair<std::string, std::string>>& assets) {
    for (const auto& [name, text] : assets)
      std::ofstream(resources_.path() + "/" + name + ".json") << text;
    engine::EngineOptions options;
    options.resourcesPath = resources_.path();
    Restart(options);
    UseDeployment(Deployment());
  }

  testing_support::ScriptedServer server;
  engine::TempFolder resources_;
  Host* host = nullptr;
};

}  // namespace fpsclient::kit_test
