#pragma once
// What every client command does first: read the deployment settings and build the engine on them.

#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

// The deployment settings named by --config (and the environment), or nullopt after printing why.
std::optional<engine::DeploymentSettings> LoadDeployment(const CommonOptions& options);

// The resources folder named by --resources, or the installed one; nullopt after printing why
// (naming the folder) when it is not there.
std::optional<std::string> ResourcesFolder(const CommonOptions& options);

// Whether a file can be saved in the engine's data folder; prints why not, naming the folder.
bool DataFolderWritable(const engine::Engine& e);

// An engine on the given clock with the deployment's network settings, data folder and resources;
// nullptr, after printing why, when its resources folder is not there or its data folder cannot be
// written.
std::unique_ptr<engine::Engine> MakeEngine(const CommonOptions& options,
                                           const engine::DeploymentSettings& deployment,
                                           bool simulatedClock = true);

// Log lines as JSON: [{"level": ..., "text": ...}].
std::string LogAsJson(const engine::MemorySink& log);

}  // namespace fpsclient
