// The binary reader must refuse or accept any bytes without crashing or reading out of bounds,
// and the format has one encoding per record: whatever it accepts is written back byte for byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fpsclient/platform/engine/binary_serializer.h"
#include "fpsclient/store/purchase_weapon_data.h"
#include "support/binary_records.h"

namespace fpsclient {

namespace {

// The bytes as a Record: refused, or written back exactly as they came.
template <class Record>
void RoundTrip(std::span<const std::uint8_t> bytes) {
  auto record = engine::ReadBinary<Record>(bytes);
  if (!record) return;
  const std::vector<std::uint8_t> written = engine::WriteBinary(*record);
  if (!std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // Every kind of value, and lists of texts.
  RoundTrip<binary_samples::Profile>(bytes);
  // The armory save file's own record.
  RoundTrip<::fpsclient::PurchaseWeaponData>(bytes);
  return 0;
}

}  // namespace fpsclient
