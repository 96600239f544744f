#include "platform/engine/resources.h"

#include <utility>

#include "platform/engine/json_text.h"
#include "platform/engine/local_file.h"
#include "platform/engine/log.h"

namespace engine {

Resources::Resources(std::string folder)
    : folder_(folder.empty() ? std::string(FPS_RESOURCES_DIR) : std::move(folder)) {}

std::optional<nlohmann::ordered_json> Resources::Load(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos) {
    return std::nullopt;
  }
  const std::string path = folder_ + "/" + name + ".json";
  Result<std::string> text = ReadLocalFile(path, kResourceFileLimit);
  if (!text) {
    // An asset the game does without is simply not there; one that is there and cannot be used
    // is worth a line.
    if (text.error().code != ErrorCode::Missing) {
      Debug::LogWarning("The settings asset " + name + " is not used: " + text.error().message);
    }
    return std::nullopt;
  }
  Result<nlohmann::ordered_json> doc = json::Parse<nlohmann::ordered_json>(*text);
  if (!doc) {
    Debug::LogWarning("The settings asset " + name + " is not used: " + path + ": " +
                      doc.error().message);
    return std::nullopt;
  }
  return std::move(*doc);
}

}  // namespace engine
