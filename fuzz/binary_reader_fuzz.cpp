// The binary reader must refuse or accept any bytes without crashing or reading out of bounds,
// and the format has one encoding per record: whatever it accepts is written back byte for byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/binary_serializer.h"

namespace {

struct Entry {
  std::int32_t id = 0;
  std::int64_t stamp = 0;
  bool flag = false;
  double weight = 0;

  template <class Archive>
  void Visit(Archive& archive) {
    archive.Field("id", id);
    archive.Field("stamp", stamp);
    archive.Field("flag", flag);
    archive.Field("weight", weight);
  }
};

struct FuzzRecord {
  static constexpr std::string_view kBinaryTypeName = "FuzzRecord";
  std::string name;
  std::vector<std::string> keys;
  Entry entry;
  std::vector<Entry> entries;
  std::vector<std::vector<std::int32_t>> grid;

  template <class Archive>
  void Visit(Archive& archive) {
    archive.Field("name", name);
    archive.Field("keys", keys);
    archive.Field("entry", entry);
    archive.Field("entries", entries);
    archive.Field("grid", grid);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto record = engine::ReadBinary<FuzzRecord>(bytes);
  if (!record) return 0;
  const std::vector<std::uint8_t> written = engine::WriteBinary(*record);
  if (!std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) std::abort();
  return 0;
}
