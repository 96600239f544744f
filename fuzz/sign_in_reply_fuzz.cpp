// A sign-in reply, split at "|" as the login screen splits it, must either fill the account record
// or be refused with a message and leave the record untouched; never crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "account/login_user_info.h"
#include "kit/player_shop_data.h"
#include "platform/engine/engine.h"
#include "platform/engine/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The record logs its warnings through the running engine (one without sinks drops them);
  // without one they would go to standard error and drown the fuzzer's own output.
  static engine::TempFolder folder("sign_in_reply_fuzz-");
  static engine::Engine engine(engine::EngineOptions{.persistentDataPath = folder.path()});
  PlayerShopData::ServeAccountRecords();
  const std::string reply(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = reply.find('|', start);
    fields.push_back(reply.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  LoginUserInfo info;
  if (engine::Result<void> read = info.ParseFullData(fields)) {
    if (!info.metaData || !info.ShopData || info.LoginName != fields[1]) std::abort();
  } else if (read.error().message.empty() || !info.LoginName.empty() || info.metaData ||
             info.ShopData) {
    std::abort();
  }
  return 0;
}
