#include "client_setup.h"

#include <cstdio>

#include <nlohmann/json.hpp>

std::optional<engine::DeploymentSettings> LoadDeployment(const CommonOptions& options) {
  std::string error;
  auto deployment = engine::DeploymentSettings::Load(options.configFile, &error);
  if (!deployment) std::fprintf(stderr, "fpsclient: %s\n", error.c_str());
  return deployment;
}

std::unique_ptr<engine::Engine> MakeEngine(const CommonOptions& options,
                                           const engine::DeploymentSettings& deployment,
                                           bool simulatedClock) {
  engine::EngineOptions engineOptions;
  engineOptions.simulatedClock = simulatedClock;
  engineOptions.persistentDataPath = options.dataDir;
  engineOptions.resourcesPath = options.resourcesDir;
  engineOptions.http.timeoutSeconds = deployment.httpTimeoutSeconds;
  engineOptions.http.caFile = deployment.caFile;
  engineOptions.http.allowCleartext = deployment.allowCleartext;
  auto e = std::make_unique<engine::Engine>(engineOptions);
  e->SetDeployment(deployment);
  return e;
}

std::string LogAsJson(const engine::MemorySink& log) {
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (auto& entry : log.entries) {
    lines.push_back({{"level", engine::LogLevelName(entry.level)}, {"text", entry.text}});
  }
  // Log lines may carry bytes from a server that are not UTF-8.
  return lines.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
