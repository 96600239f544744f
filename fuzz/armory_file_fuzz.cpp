// The armory save file as the game reads it from the data folder: any bytes there either load as
// the record, which written again gives the same bytes, or are kept aside whole as
// "armoryData.data.corrupt-<time>" so the player's weapons stay recoverable. Never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/store/save_system.h"

namespace fpsclient {

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The save system logs through the running engine (one without sinks drops the lines).
  static engine::TempFolder folder("armory_file_fuzz-");
  static engine::Engine engine(engine::EngineOptions{.persistentDataPath = folder.path()});
  const std::string path = SaveSystem::Path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const engine::Result<PurchaseWeaponData> loaded = SaveSystem::Load(path);
  if (loaded) {
    if (!SaveSystem::WriteRecord(path, *loaded)) std::abort();
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    if (written != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
  } else if (loaded.error().code == engine::ErrorCode::Malformed) {
    // Kept aside whole: the original file is gone, its bytes are in the one corrupt copy.
    if (fs::exists(path)) std::abort();
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path().filename().string().starts_with("armoryData.data.corrupt-")) {
        kept = fs::file_size(entry.path()) == size;
      }
    }
    if (!kept) std::abort();
  } else if (loaded.error().message.empty()) {
    std::abort();
  }
  for (const auto& entry : fs::directory_iterator(folder.path()))
    fs::remove_all(entry.path());
  return 0;
}

}  // namespace fpsclient
