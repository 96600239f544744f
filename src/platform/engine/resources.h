#pragma once
// The game's settings assets: JSON files loaded by name from the resources folder.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
 public:
  explicit Resources(std::string folder = {});
  const std::string& folder() const { return folder_; }

  // "ShopData" reads FOLDER/ShopData.json. Names are asset names, never paths: a name holding a
  // path separator or ".." loads nothing. nullopt when missing; nullopt and a warning when it is
  // not a regular file, larger than kResourceFileLimit, nested too deep or not valid JSON.
  std::optional<nlohmann::ordered_json> Load(const std::string& name) const;

 private:
  std::string folder_;
};

}  // namespace engine
