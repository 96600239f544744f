// A sign-in reply, read as the login screen reads it, must either fill the account record
// or be refused with a message and leave the record untouched; never crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fpsclient/account/login_reply.h"
#include "fpsclient/account/login_user_info.h"
#include "fpsclient/kit/player_shop_data.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The record logs its warnings through the running engine (one without sinks drops them);
  // without one they would go to standard error and drown the fuzzer's own output.
  static engine::TempFolder folder("sign_in_reply_fuzz-");
  static engine::Engine engine(engine::EngineOptions{.persistentDataPath = folder.path()});
  PlayerShopData::ServeAccountRecords();
  const LoginReply reply(std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string>& fields = reply.fields();
  LoginUserInfo info;
  if (engine::Result<void> read = info.ParseFullData(fields)) {
    if (!info.metaData || !info.ShopData || info.LoginName != fields[1]) std::abort();
  } else if (read.error().message.empty() || !info.LoginName.empty() || info.metaData ||
             info.ShopData) {
    std::abort();
  }
  return 0;
}

}  // namespace fpsclient
