// Feeds arbitrary bytes to the JSON reader. Whatever reads must write, read back to an equal tree,
// and write the same text again; anything else, or a crash or hang on the way, is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fpsclient/api/json.h"

namespace fpsclient {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Json::Result first = Json::Deserialize(text);
  if (!first) {
    if (first.error->message.empty() || first.error->offset > size) std::abort();
    return 0;
  }
  const std::string written = Json::Serialize(first.value);
  const Json::Result second = Json::Deserialize(written);
  if (!second || !(second.value == first.value)) std::abort();
  if (Json::Serialize(second.value) != written) std::abort();
  return 0;
}

}  // namespace fpsclient
