// The deployment's settings file (--config FILE): any bytes there give settings or an error that
// names the file; never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fpsclient/platform/engine/deployment_settings.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::TempFolder folder("deployment_settings_fuzz-");
  const std::string path = folder.path() + "/deployment.json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const engine::Result<engine::DeploymentSettings> settings =
      engine::DeploymentSettings::Load(path);
  if (!settings && settings.error().message.find(path) == std::string::npos) std::abort();
  return 0;
}

}  // namespace fpsclient
