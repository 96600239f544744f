/*
 * Turns the common flags and the deployment settings into an engine ready for a command, and
 * connects its log to the command's output. LoadDeployment comes first, since MakeEngine takes its
 * timeout, size limit and certificate file from those settings. A CommandLog is then attached to
 * the finished engine. Where a step returns an empty optional or a null pointer, the usage error
 * has already been reported, so the caller just has to stop.
 */
#include "client_setup.h"

#include "fpsclient/platform/engine/atomic_file.h"

namespace fpsclient {

std::optional<engine::DeploymentSettings> LoadDeployment(const CommonOptions& options) {
  auto deployment = engine::DeploymentSettings::Load(options.configFile);
  if (!deployment) {
    // The environment's variables are settings too; only a file is named by the flag.
    Out(options).Usage((options.configFile.empty() ? "" : "--config: ") +
                       deployment.error().message);
    return std::nullopt;
  }
  return std::move(*deployment);
}

std::optional<std::string> ResourcesFolder(const CommonOptions& options) {
  auto folder = engine::FindResourcesFolder(options.resourcesDir);
  if (!folder) {
    Out(options).Usage((options.resourcesDir.empty() ? "" : "--resources: ") +
                       folder.error().message);
    return std::nullopt;
  }
  return std::move(*folder);
}

// Asks the engine for the path because options.dataDir may be empty, in which case the flag's name
// is left out of the message too.
bool DataFolderWritable(const CommonOptions& options, const engine::Engine& e) {
  auto problem = engine::FolderWriteProblem(e.persistentDataPath());
  if (problem) {
    Out(options).Usage(std::string(options.dataDir.empty() ? "" : "--data: ") +
                       "the data folder is unusable: " + *problem);
  }
  return !problem;
}

// Returns null if the resources are not found or the data folder cannot be written. The folder is
// checked after the engine is built, as the engine supplies its path; on failure the unique_ptr
// destroys that engine.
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
  if (!DataFolderWritable(options, *e)) return nullptr;
  e->SetDeployment(deployment);
  return e;
}

std::pair<std::string, std::string> TransportFailure(engine::WebErrorKind kind,
                                                     const std::string& error) {
  return {"transport",
          std::string("transport failure (") + engine::WebErrorKindName(kind) + "): " + error};
}

Output::Json LogAsJson(const engine::MemorySink& log) {
  Output::Json lines = Output::Json::array();
  for (auto& entry : log.entries) {
    lines.push_back({{"level", engine::LogLevelName(entry.level)}, {"text", entry.text}});
  }
  return lines;
}

// Under --json the lines go to memory_, otherwise straight to standard output. memory_ is read
// while sink_ is initialised, so it must be declared before sink_ in the class.
CommandLog::CommandLog(engine::Engine& e, const CommonOptions& options)
    : sink_(e.log().AddSink(Out(options).json ? std::shared_ptr<engine::LogSink>(memory_)
                                              : std::make_shared<engine::TerminalSink>(stdout))) {}

// Replaces output.log rather than adding to it. Without --json nothing was attached to memory_.
void CommandLog::Keep(Output& output) const {
  output.log = LogAsJson(*memory_);
}

}  // namespace fpsclient
