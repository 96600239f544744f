#pragma once
// Reading a whole file that the player's phone, the host or a person handed us. Only a regular
// file is opened (a FIFO or a device in its place would block the frame or never end), and only up
// to a limit chosen per kind of file, so a stray 1 GB file costs a clear error instead of memory.

#include <cstddef>
#include <string>

#include "fpsclient/platform/engine/result.h"

namespace fpsclient::engine {

// Limits per kind, in bytes: generous for what the game writes or ships, far from what would hurt.
inline constexpr std::size_t kSettingsFileLimit = 4u << 20;    // stored settings, the store's file
inline constexpr std::size_t kDeploymentFileLimit = 1u << 20;  // deployment settings
inline constexpr std::size_t kResourceFileLimit = 8u << 20;    // a settings asset of resources/
inline constexpr std::size_t kScenarioFileLimit = 8u << 20;    // a scenario file

// The file's contents. Fails with Missing when there is no file at `path`, Io when it cannot be
// read or is not a regular file, TooLarge when it holds more than `limit` bytes; every message
// names the path.
Result<std::string> ReadLocalFile(const std::string& path, std::size_t limit);

}  // namespace fpsclient::engine
