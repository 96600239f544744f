// The stored settings file as the engine reads it at start: any bytes there give settings that
// answer every read, or are kept aside whole with a warning so the next save starts afresh; what
// reads, saved again, reads back the same. Never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/stored_settings.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient {

namespace fs = std::filesystem;

// Every save is flushed to the disk; in memory that costs nothing, so the target runs there when
// the machine has a memory file system.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (fs::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Warnings go through the running engine (one without sinks drops them).
  static engine::TempFolder folder("stored_settings_fuzz-");
  static engine::Engine engine(engine::EngineOptions{.persistentDataPath = folder.path() + "/e"});
  const std::string path = folder.path() + "/settings.json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    engine::StoredSettings settings(path);
    // The keys the game reads, and one the bytes may well hold.
    const std::string keys[] = {"FirstTime", "Coins", "rememberedCredentials", "a"};
    for (const std::string& key : keys) {
      const int number = settings.GetInt(key, 7);
      const std::string text = settings.GetString(key, "none");
      (void)number;
      (void)text;
    }
    // A save writes what was read; reading that again gives the same values.
    if (!settings.SetString("fuzz", "written")) std::abort();
    engine::StoredSettings again(path);
    if (again.GetString("fuzz") != "written") std::abort();
    for (const std::string& key : keys) {
      if (again.HasKey(key) != settings.HasKey(key) ||
          again.GetInt(key, 7) != settings.GetInt(key, 7) ||
          again.GetString(key, "none") != settings.GetString(key, "none")) {
        std::abort();
      }
    }
  }
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().filename() != "e") fs::remove_all(entry.path());
  }
  return 0;
}

}  // namespace fpsclient
