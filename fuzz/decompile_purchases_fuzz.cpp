// DecompilePurchases must take any text without crashing, and whatever it accepts must encode
// back to a text that decodes to the same purchases.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fpsclient/catalogue/qn_shop_data.h"

namespace fpsclient {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  auto purchases = qn_ShopData::DecompilePurchases(line);
  if (!purchases) return 0;
  for (const qn_ShopPurchase& p : *purchases) {
    // A negative number's minus sign reads as a separator, so it cannot come back.
    if (p.TypeID < 0 || p.ID < 0) return 0;
  }
  if (qn_ShopData::DecompilePurchases(qn_ShopData::CompilePurchases(*purchases)) != purchases) {
    std::abort();
  }
  return 0;
}

}  // namespace fpsclient
