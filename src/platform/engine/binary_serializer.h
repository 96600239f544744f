#pragma once
// The engine's binary object serializer: one record per file in a small tagged format of our own.
//
//   file   = magic "FPSB", format version (u16), record type name (text), tagged record
//   value  = tag (u8), payload
//   int32, int64, double: little-endian, 4, 8 and 8 bytes; bool: one byte, 0 or 1
//   text   = byte count (u32), the bytes
//   list   = element tag (u8), element count (u32), the elements' payloads
//   record = field count (u32), then per field: name (text), tagged value
//
// A record type describes its fields once, in file order, for both directions; the root record
// also names its type:
//
//   struct Loadout {
//     static constexpr std::string_view kBinaryTypeName = "Loadout";
//     std::vector<std::string> owned;
//     std::int32_t slot = 0;
//     template <class Archive> void Visit(Archive& archive) {
//       archive.Field("owned", owned);
//       archive.Field("slot", slot);
//     }
//   };
//
// Member types: std::int32_t, std::int64_t, bool, double, std::string (bytes, kept as they are),
// std::vector of a member type, and nested records (default-constructible types with Visit).
// Texts and lists hold fewer than 2^32 bytes or entries.
// Reading holds the bytes to that description: magic, version, type name, each field's name and
// tag, each count against the bytes left, and nothing after the record. Any other content is
// refused with an engine::Error (WrongType for a record of another type, Io for a stream that
// could not be read, else Malformed; the message is BinaryErrorText of the reason); reading never
// throws and never reads out of bounds.

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fpsclient/platform/engine/result.h"

namespace fpsclient::engine {

enum class BinaryError {
  None,
  Truncated,      // the bytes end before what they announce
  BadMagic,       // not a file of this format
  BadVersion,     // a format version this build does not read
  WrongType,      // a record of another type
  BadTag,         // a value of another kind than the record describes
  BadFieldName,   // a field other than the next one the record describes
  BadFieldCount,  // more or fewer fields than the record describes
  BadValue,       // a bool other than 0 or 1
  TrailingBytes,  // bytes after the record
  StreamFailed,   // the stream could not be read
};

std::string_view BinaryErrorText(BinaryError error);
// The error a reading that failed for this reason gives.
Error BinaryFailure(BinaryError error);

enum class BinaryTag : std::uint8_t { Int32 = 1, Int64, Bool, Double, Text, List, Record };

class BinaryWriter;
class BinaryReader;

template <class T>
concept BinaryRecord = requires(T& record, BinaryWriter& writer, BinaryReader& reader) {
  record.Visit(writer);
  record.Visit(reader);
};

template <class T>
concept BinaryRootRecord = BinaryRecord<T> && requires {
  { T::kBinaryTypeName } -> std::convertible_to<std::string_view>;
};

// The bytes of a file holding record.
template <BinaryRootRecord T>
std::vector<std::uint8_t> WriteBinary(const T& record);
// The record the bytes hold, or why they hold none.
template <BinaryRootRecord T>
Result<T> ReadBinary(std::span<const std::uint8_t> bytes);

namespace binary_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
constexpr BinaryTag TagOf() {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    return BinaryTag::Int32;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return BinaryTag::Int64;
  } else if constexpr (std::is_same_v<T, bool>) {
    return BinaryTag::Bool;
  } else if constexpr (std::is_same_v<T, double>) {
    return BinaryTag::Double;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return BinaryTag::Text;
  } else if constexpr (IsVector<T>::value) {
    return BinaryTag::List;
  } else {
    static_assert(BinaryRecord<T>, "not a member type of the binary serializer");
    return BinaryTag::Record;
  }
}

}  // namespace binary_detail

class BinaryWriter {
 public:
  template <class T>
  void Field(std::string_view name, const T& value) {
    ++fieldCount;
    PutText(name);
    PutU8(static_cast<std::uint8_t>(binary_detail::TagOf<T>()));
    PutPayload(value);
  }

 private:
  template <BinaryRootRecord T>
  friend std::vector<std::uint8_t> WriteBinary(const T& record);

  void PutHeader(std::string_view typeName);
  void PutU8(std::uint8_t value) { bytes.push_back(value); }
  void PutU32(std::uint32_t value);
  void PutU64(std::uint64_t value);
  void PutText(std::string_view text);

  template <class T>
  void PutPayload(const T& value) {
    using binary_detail::TagOf;
    if constexpr (TagOf<T>() == BinaryTag::Int32) {
      PutU32(static_cast<std::uint32_t>(value));
    } else if constexpr (TagOf<T>() == BinaryTag::Int64) {
      PutU64(static_cast<std::uint64_t>(value));
    } else if constexpr (TagOf<T>() == BinaryTag::Bool) {
      PutU8(value ? 1 : 0);
    } else if constexpr (TagOf<T>() == BinaryTag::Double) {
      PutU64(std::bit_cast<std::uint64_t>(value));
    } else if constexpr (TagOf<T>() == BinaryTag::Text) {
      PutText(value);
    } else if constexpr (TagOf<T>() == BinaryTag::List) {
      PutU8(static_cast<std::uint8_t>(TagOf<typename T::value_type>()));
      PutU32(static_cast<std::uint32_t>(value.size()));
      for (const auto& element : value)
        PutPayload<typename T::value_type>(element);
    } else {
      const std::size_t countAt = bytes.size();
      PutU32(0);
      const std::uint32_t outerCount = fieldCount;
      fieldCount = 0;
      // Visit only reads the members when given a writer.
      const_cast<T&>(value).Visit(*this);
      PatchU32(countAt, fieldCount);
      fieldCount = outerCount;
    }
  }
  void PatchU32(std::size_t at, std::uint32_t value);

  std::vector<std::uint8_t> bytes;
  std::uint32_t fieldCount = 0;
};

class BinaryReader {
 public:
  template <class T>
  void Field(std::string_view name, T& value) {
    if (error != BinaryError::None) return;
    if (fieldsLeft == 0) return Fail(BinaryError::BadFieldCount);
    --fieldsLeft;
    if (!ExpectText(name, BinaryError::BadFieldName)) return;
    if (!ExpectTag(binary_detail::TagOf<T>())) return;
    GetPayload(value);
  }

 private:
  template <BinaryRootRecord T>
  friend Result<T> ReadBinary(std::span<const std::uint8_t> bytes);

  explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

  void Fail(BinaryError failure) {
    if (error == BinaryError::None) error = failure;
  }
  bool ReadHeader(std::string_view typeName);
  bool Finish();
  std::size_t Remaining() const { return bytes.size() - pos; }
  bool GetU8(std::uint8_t& value);
  bool GetU32(std::uint32_t& value);
  bool GetU64(std::uint64_t& value);
  bool GetText(std::string& value);
  // Reads a text and refuses it with failure unless it equals expected.
  bool ExpectText(std::string_view expected, BinaryError failure);
  bool ExpectTag(BinaryTag expected);
  // Reads a list's element count, refusing one that the bytes left cannot hold.
  bool GetCount(BinaryTag elementTag, std::uint32_t& count);

  template <class T>
  void GetPayload(T& value) {
    using binary_detail::TagOf;
    if constexpr (TagOf<T>() == BinaryTag::Int32) {
      std::uint32_t raw = 0;
      if (GetU32(raw)) value = static_cast<std::int32_t>(raw);
    } else if constexpr (TagOf<T>() == BinaryTag::Int64) {
      std::uint64_t raw = 0;
      if (GetU64(raw)) value = static_cast<std::int64_t>(raw);
    } else if constexpr (TagOf<T>() == BinaryTag::Bool) {
      std::uint8_t raw = 0;
      if (!GetU8(raw)) return;
      if (raw > 1) return Fail(BinaryError::BadValue);
      value = raw == 1;
    } else if constexpr (TagOf<T>() == BinaryTag::Double) {
      std::uint64_t raw = 0;
      if (GetU64(raw)) value = std::bit_cast<double>(raw);
    } else if constexpr (TagOf<T>() == BinaryTag::Text) {
      GetText(value);
    } else if constexpr (TagOf<T>() == BinaryTag::List) {
      using Element = typename T::value_type;
      value.clear();
      std::uint32_t count = 0;
      if (!ExpectTag(TagOf<Element>()) || !GetCount(TagOf<Element>(), count)) return;
      for (std::uint32_t i = 0; i < count && error == BinaryError::None; ++i) {
        Element element{};
        GetPayload(element);
        value.push_back(std::move(element));
      }
    } else {
      std::uint32_t count = 0;
      if (!GetU32(count)) return;
      const std::uint32_t outerLeft = fieldsLeft;
      fieldsLeft = count;
      value.Visit(*this);
      if (fieldsLeft != 0) Fail(BinaryError::BadFieldCount);
      fieldsLeft = outerLeft;
    }
  }

  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  BinaryError error = BinaryError::None;
  std::uint32_t fieldsLeft = 0;
};

template <BinaryRootRecord T>
std::vector<std::uint8_t> WriteBinary(const T& record) {
  BinaryWriter writer;
  writer.PutHeader(T::kBinaryTypeName);
  writer.PutU8(static_cast<std::uint8_t>(BinaryTag::Record));
  writer.PutPayload(record);
  return std::move(writer.bytes);
}

template <BinaryRootRecord T>
Result<T> ReadBinary(std::span<const std::uint8_t> bytes) {
  BinaryReader reader(bytes);
  T record{};
  if (reader.ReadHeader(T::kBinaryTypeName) && reader.ExpectTag(BinaryTag::Record)) {
    reader.GetPayload(record);
  }
  if (!reader.Finish()) return BinaryFailure(reader.error);
  return record;
}

// Stream forms for files: writing reports whether the stream took every byte; reading takes the
// stream to its end, since a file holds exactly one record.
bool WriteBinaryBytes(std::ostream& out, std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> ReadBinaryBytes(std::istream& in);

template <BinaryRootRecord T>
bool WriteBinary(std::ostream& out, const T& record) {
  return WriteBinaryBytes(out, WriteBinary(record));
}

template <BinaryRootRecord T>
Result<T> ReadBinary(std::istream& in) {
  auto bytes = ReadBinaryBytes(in);
  if (!bytes) return BinaryFailure(BinaryError::StreamFailed);
  return ReadBinary<T>(*bytes);
}

}  // namespace fpsclient::engine
