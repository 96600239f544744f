#include "client_setup.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/atomic_file.h"

namespace fpsclient {

std::optional<engine::DeploymentSettings> LoadDeployment(const CommonOptions& options) {
  auto deployment = engine::DeploymentSettings::Load(options.configFile);
  if (!deployment) {
    std::fprintf(stderr, "fpsclient: %s\n", deployment.error().message.c_str());
    return std::nullopt;
  }
  return std::move(*deployment);
}

std::optional<std::string> ResourcesFolder(const CommonOptions& options) {
  auto folder = engine::FindResourcesFolder(options.resourcesDir);
  if (!folder) {
    std::fprintf(stderr, "fpsclient: %s\n", folder.error().message.c_str());
    return std::nullopt;
  }
  return std::move(*folder);
}

bool DataFolderWritable(const engine::Engine& e) {
  auto problem = engine::FolderWriteProblem(e.persistentDataPath());
  if (problem)
    std::fprintf(stderr, "fpsclient: the data folder is unusable: %s\n", problem->c_str());
  return !problem;
}

std::unique_ptr<engine::Engine> MakeEngine(const CommonOptions& options,
                                           const engine::DeploymentSettings& deployment,
                                           bool simulatedClock) {
  auto resources = ResourcesFolder(options);
  if (!resources) return nullptr;
  engine::EngineOptions engineOptions;
  engineOptions.simulatedClock = simulatedClock;
  engineOptions.persistentDataPath = options.dataDir;
  engineOptions.resourcesPath = *resources;
  engineOptions.http.timeoutSeconds = deployment.httpTimeoutSeconds;
  engineOptions.http.maxResponseBytes = static_cast<std::size_t>(deployment.maxResponseBytes);
  engineOptions.http.caFile = deployment.caFile;
  engineOptions.http.allowCleartext = deployment.allowCleartext;
  auto e = std::make_unique<engine::Engine>(engineOptions);
  if (!DataFolderWritable(*e)) return nullptr;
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

}  // namespace fpsclient
