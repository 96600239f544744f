#include "fpsclient/platform/engine/temp_folder.h"

#include <filesystem>
#include <random>

namespace fpsclient::engine {

TempFolder::TempFolder(const std::string& prefix) {
  const auto base = std::filesystem::temp_directory_path();
  std::random_device random;
  // create_directory reports whether it made the folder, so two runs never share one.
  do {
    path_ = (base / (prefix + std::to_string(random()))).string();
  } while (!std::filesystem::create_directory(path_));
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace fpsclient::engine
