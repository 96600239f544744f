#pragma once
// What every client command does first: read the deployment settings and build the engine on them.
// Each tells what stops it through the command's Output: a settings file, resources folder or
// data folder that cannot be used is a usage error naming its flag.

#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

// The deployment settings named by --config (and the environment), or nullopt after telling why.
std::optional<engine::DeploymentSettings> LoadDeployment(const CommonOptions& options);

// The resources folder named by --resources, or the installed one; nullopt after telling why
// (naming the folder) when it is not there.
std::optional<std::string> ResourcesFolder(const CommonOptions& options);

// Whether a file can be saved in the engine's data folder; tells why not, naming the folder.
bool DataFolderWritable(const CommonOptions& options, const engine::Engine& e);

// An engine on the given clock with the deployment's network settings, data folder and resources;
// nullptr, after telling why, when its resources folder is not there or its data folder cannot be
// written.
std::unique_ptr<engine::Engine> MakeEngine(const CommonOptions& options,
                                           const engine::DeploymentSettings& deployment,
                                           bool simulatedClock = true);

// Why an exchange gave no usable answer (no connection, TLS, time-out, an HTTP error status...),
// from the request's error kind and its words (libcurl's, or the status line): the kind
// "transport" and a message naming both.
std::pair<std::string, std::string> TransportFailure(engine::WebErrorKind kind,
                                                     const std::string& error);

// Log lines as JSON: [{"level": ..., "text": ...}].
Output::Json LogAsJson(const engine::MemorySink& log);

// The command's log as it goes: on the terminal, or kept for the envelope under --json (the
// command hands it over with Keep before it ends).
class CommandLog {
 public:
  CommandLog(engine::Engine& e, const CommonOptions& options);
  void Keep(Output& output) const;

 private:
  std::shared_ptr<engine::MemorySink> memory_ = std::make_shared<engine::MemorySink>();
  engine::Subscription sink_;
};

}  // namespace fpsclient
