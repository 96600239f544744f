// The phone store's file of unconfirmed purchases ("storePurchases.json" in the data folder), read
// when the store starts: any bytes there start a store whose every purchase has its transaction
// and product, with a warning for what could not be read. Never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/platform/purchasing/store.h"

namespace fpsclient {

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::TempFolder folder("store_purchases_fuzz-");
  static engine::Engine engine(engine::EngineOptions{.persistentDataPath = folder.path()});
  {
    std::ofstream out(folder.path() + "/storePurchases.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A store reads the file once, when it is made.
  purchasing::Store* store = purchasing::Store::Current();
  if (!store) std::abort();
  for (const purchasing::Store::Purchase& p : store->unconfirmed()) {
    if (p.transactionID.empty() || p.productId.empty()) std::abort();
  }
  engine.Destroy(store->gameObject());
  engine::RunFrames(engine, 1);
  for (const auto& entry : fs::directory_iterator(folder.path()))
    fs::remove_all(entry.path());
  return 0;
}

}  // namespace fpsclient
