#include "platform/engine/resources.h"

#include <fstream>
#include <sstream>

namespace engine {

Resources::Resources(std::string folder)
    : folder_(folder.empty() ? std::string(FPS_RESOURCES_DIR) : std::move(folder)) {}

std::optional<nlohmann::ordered_json> Resources::Load(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos) {
    return std::nullopt;
  }
  std::ifstream in(folder_ + "/" + name + ".json");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

}  // namespace engine
