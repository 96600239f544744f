/*
 * Locates the installed data relative to the running module and loads JSON settings assets from a
 * resources folder by bare name. A caller may name another folder; an empty one means the
 * installed default. Load reports every failure as an empty optional, and the log tells a broken
 * asset from one that is merely absent.
 */
#include "fpsclient/platform/engine/resources.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient::engine {

namespace {

// The file of the module that holds this code: the engine's shared library, or the program it is
// linked into.
std::filesystem::path ModuleFile() {
  std::error_code ec;
#ifdef FPS_ENGINE_SHARED
  Dl_info info{};
  // The address of a function in this module makes dladdr name the module's own file. If that
  // fails, the program's path below is used.
  if (dladdr(reinterpret_cast<void*>(&InstalledDataFolder), &info) != 0 && info.dli_fname) {
    auto file = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) return file;
  }
#endif
  auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : file;
}

}  // namespace

std::string InstalledDataFolder() {
  // Worked out once, on the first call; lexically_normal folds any ".." steps as text, without
  // touching the disk.
  static const std::string folder =
      (ModuleFile().parent_path() / FPS_MODULE_TO_DATA / "fpsclient").lexically_normal().string();
  return folder;
}

Result<std::string> FindResourcesFolder(const std::string& requested) {
  std::string folder = requested.empty() ? InstalledDataFolder() + "/resources" : requested;
  std::error_code ec;
  // With the error code given, a path that cannot be examined counts as missing instead of
  // throwing.
  if (!std::filesystem::is_directory(folder, ec)) {
    return Error{ErrorCode::Missing, "the resources folder " + folder + " is not there"};
  }
  return folder;
}

// Nothing is checked here: a folder that does not exist shows only as assets that Load does not
// find.
Resources::Resources(std::string folder)
    : folder_(folder.empty() ? InstalledDataFolder() + "/resources" : std::move(folder)) {}

std::optional<nlohmann::ordered_json> Resources::Load(const std::string& name) const {
  // A name must stay directly inside folder_, so separators and ".." are refused before a path is
  // built, and without a log line.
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
  // The explicit move hands the parsed document over instead of copying its whole tree.
  return std::move(*doc);
}

}  // namespace fpsclient::engine
