#pragma once
// The game's settings assets: JSON files loaded by name from the resources folder.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/result.h"

namespace fpsclient::engine {

// DATADIR/fpsclient of the install this engine came from (the settings assets in resources/; the
// program's page in view/ and demo in demo/): found from the folder of the running program, or of
// the engine's own shared library, by the install's relative path, so a moved install still finds
// its own. A build tree has the same shape there. A host whose program does not sit in the
// install's BINDIR names its folders instead (the package config's fpsclient_RESOURCES_DIR,
// pkg-config's resourcesdir).
std::string InstalledDataFolder();

// The resources folder to use: `requested`, or the installed one when it is empty. Missing, naming
// the folder, when that is not a folder.
Result<std::string> FindResourcesFolder(const std::string& requested);

class Resources {
 public:
  // An empty folder is the installed one.
  explicit Resources(std::string folder = {});
  const std::string& folder() const { return folder_; }

  // "ShopData" reads FOLDER/ShopData.json. Names are asset names, never paths: a name holding a
  // path separator or ".." loads nothing. nullopt when missing; nullopt and a warning when it is
  // not a regular file, larger than kResourceFileLimit, nested too deep or not valid JSON.
  std::optional<nlohmann::ordered_json> Load(const std::string& name) const;

 private:
  std::string folder_;
};

}  // namespace fpsclient::engine
