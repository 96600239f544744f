// The login server's replies as the real login screen reads them: the start's init reply, the ban
// list's answer (at start and at sign-in), the sign-in reply or its error code, and the support
// window's ticket check. The screen is loaded afresh for each input and every script of a loopback
// server answers with the input. Whatever the reply, the screen finishes with it (never a crash,
// never a hang) and claims no signed-in player for a reply it did not read as one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fpsclient/kit/ban_check.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/login/qn_user_support.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/scenes/scenes.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

constexpr const char* kScripts[] = {"init", "banlist", "login", "support"};

engine::Engine& Game(const testing_support::ScriptedServer& server) {
  static engine::TempFolder folder("login_replies_fuzz-");
  static engine::Engine engine([] {
    engine::EngineOptions options;
    options.persistentDataPath = folder.path();
    options.http.timeoutSeconds = 5;
    return options;
  }());
  static const bool ready = [&] {
    engine::DeploymentSettings deployment;
    deployment.loginServer.hostPath = server.Url("/game");
    deployment.loginServer.secretKey = "fuzz-secret";
    deployment.encryptionSalt = "ASNFZ4mrze/+3LqYdg==";
    deployment.loginSettings = nlohmann::json{{"checkBanInGame", false}};
    engine.SetDeployment(deployment);
    engine.SetBuildList(GameScenes());
    return true;
  }();
  (void)ready;
  return engine;
}

void Idle(engine::Engine& engine) {
  if (!engine::RunUntilIdle(engine, 1.0, 30)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::ScriptedServer server;
  engine::Engine& engine = Game(server);
  const std::string reply(reinterpret_cast<const char*>(data), size);
  for (const char* script : kScripts)
    server.Answer(std::string("/game/") + script + ".php", 200, reply);
  server.ClearRequests();

  // The start: init, then the client's ban check when the version matched.
  engine.LoadScene(std::string("Login"));
  Idle(engine);
  qn_LoginPro* login = qn_LoginPro::Instance();
  if (!login) std::abort();
  if (kit::BanCheck* ban = engine.FindObjectOfType<kit::BanCheck>(true)) {
    ban->CheckClient("10.0.0.7");
    Idle(engine);
  }
  // The sign-in: the account record, or the error code's message; then the account's ban check.
  const bool tried = !login->isRequesting;
  login->Login("ann", "pw-ann-1");
  Idle(engine);
  if (tried && login->isLogin && reply.find("success") == std::string::npos) std::abort();
  // The ticket check.
  if (auto* support = engine.FindObjectOfType<qn_UserSupport>(true)) {
    support->StartCoroutine(support->CheckTicket());
    Idle(engine);
  }
  return 0;
}

}  // namespace fpsclient
