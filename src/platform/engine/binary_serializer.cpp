/*
 * Moves integers and length-prefixed texts between plain values and bytes, beneath the header's
 * templates that walk a record's fields. The writer appends, and goes back only to fill in field
 * counts. The reader keeps a cursor and the first error; once that is set the getters refuse to go
 * on, so a record can be visited to its end and the outcome asked for once, through Finish.
 */
#include "fpsclient/platform/engine/binary_serializer.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>

namespace fpsclient::engine {
namespace {

constexpr std::uint8_t kMagic[4] = {'F', 'P', 'S', 'B'};
constexpr std::uint16_t kFormatVersion = 1;

// The fewest payload bytes a value with this tag can take.
std::size_t MinPayloadSize(BinaryTag tag) {
  switch (tag) {
    case BinaryTag::Bool:
      return 1;
    case BinaryTag::Int32:
    case BinaryTag::Text:
    case BinaryTag::Record:
      return 4;
    case BinaryTag::List:
      // Even an empty list holds its element tag (1 byte) and its count (4 bytes).
      return 5;
    case BinaryTag::Int64:
    case BinaryTag::Double:
      return 8;
  }
  // Reached only by a value that is no enumerator; it must not be 0, as GetCount divides by the
  // result.
  return 1;
}

}  // namespace

std::string_view BinaryErrorText(BinaryError error) {
  switch (error) {
    case BinaryError::None:
      return "no error";
    case BinaryError::Truncated:
      return "the data ends early";
    case BinaryError::BadMagic:
      return "not a binary object file";
    case BinaryError::BadVersion:
      return "unknown format version";
    case BinaryError::WrongType:
      return "a record of another type";
    case BinaryError::BadTag:
      return "a value of the wrong kind";
    case BinaryError::BadFieldName:
      return "an unexpected field";
    case BinaryError::BadFieldCount:
      return "a wrong number of fields";
    case BinaryError::BadValue:
      return "an invalid value";
    case BinaryError::TrailingBytes:
      return "data after the record";
    case BinaryError::StreamFailed:
      return "the file could not be read";
  }
  return "unknown error";
}

Error BinaryFailure(BinaryError error) {
  ErrorCode code = ErrorCode::Malformed;
  if (error == BinaryError::WrongType) code = ErrorCode::WrongType;
  if (error == BinaryError::StreamFailed) code = ErrorCode::Io;
  return Error{code, std::string(BinaryErrorText(error))};
}

void BinaryWriter::PutHeader(std::string_view typeName) {
  bytes.insert(bytes.end(), std::begin(kMagic), std::end(kMagic));
  // Low byte first, as ReadHeader expects: version 1 is stored as 01 00.
  PutU8(kFormatVersion & 0xFF);
  PutU8(kFormatVersion >> 8);
  PutText(typeName);
}

// Shifting gives the same order on any host: 0x01020304 is stored as 04 03 02 01.
void BinaryWriter::PutU32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    PutU8(static_cast<std::uint8_t>(value >> shift));
}

void BinaryWriter::PutU64(std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8)
    PutU8(static_cast<std::uint8_t>(value >> shift));
}

void BinaryWriter::PutText(std::string_view text) {
  PutU32(static_cast<std::uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Overwrites four bytes that must already exist. PutPayload reserves them with a zero, since a
// record's field count is known only after Visit returns; it passes an index because the vector
// may reallocate meanwhile.
void BinaryWriter::PatchU32(std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool BinaryReader::ReadHeader(std::string_view typeName) {
  // Must come before the comparison, which takes four bytes from bytes.begin() without checking
  // for the end.
  if (Remaining() < sizeof kMagic) {
    Fail(BinaryError::Truncated);
    return false;
  }
  if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
    Fail(BinaryError::BadMagic);
    return false;
  }
  pos += sizeof kMagic;
  std::uint8_t low = 0, high = 0;
  if (!GetU8(low) || !GetU8(high)) return false;
  if ((low | (high << 8)) != kFormatVersion) {
    Fail(BinaryError::BadVersion);
    return false;
  }
  return ExpectText(typeName, BinaryError::WrongType);
}

bool BinaryReader::Finish() {
  // After a failure the cursor stands midway, so leftover bytes mean something only when all went
  // well.
  if (error == BinaryError::None && Remaining() != 0) Fail(BinaryError::TrailingBytes);
  return error == BinaryError::None;
}

bool BinaryReader::GetU8(std::uint8_t& value) {
  if (error != BinaryError::None) return false;
  if (Remaining() < 1) {
    Fail(BinaryError::Truncated);
    return false;
  }
  value = bytes[pos++];
  return true;
}

bool BinaryReader::GetU32(std::uint32_t& value) {
  if (error != BinaryError::None) return false;
  // Checked for the whole value up front, so a short read moves neither the cursor nor value.
  if (Remaining() < 4) {
    Fail(BinaryError::Truncated);
    return false;
  }
  value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t{bytes[pos++]} << (8 * i);
  return true;
}

bool BinaryReader::GetU64(std::uint64_t& value) {
  if (error != BinaryError::None) return false;
  if (Remaining() < 8) {
    Fail(BinaryError::Truncated);
    return false;
  }
  value = 0;
  // Each byte is widened before the shift; as a plain int, shifts of 32 and more would be
  // undefined.
  for (int i = 0; i < 8; ++i)
    value |= std::uint64_t{bytes[pos++]} << (8 * i);
  return true;
}

bool BinaryReader::GetText(std::string& value) {
  std::uint32_t size = 0;
  if (!GetU32(size)) return false;
  // Compared before assigning, so a corrupt size near 2^32 fails here instead of causing a huge
  // allocation.
  if (size > Remaining()) {
    Fail(BinaryError::Truncated);
    return false;
  }
  value.assign(reinterpret_cast<const char*>(bytes.data() + pos), size);
  pos += size;
  return true;
}

bool BinaryReader::ExpectText(std::string_view expected, BinaryError failure) {
  std::string text;
  if (!GetText(text)) return false;
  if (text != expected) {
    Fail(failure);
    return false;
  }
  return true;
}

bool BinaryReader::ExpectTag(BinaryTag expected) {
  std::uint8_t tag = 0;
  if (!GetU8(tag)) return false;
  if (tag != static_cast<std::uint8_t>(expected)) {
    Fail(BinaryError::BadTag);
    return false;
  }
  return true;
}

bool BinaryReader::GetCount(BinaryTag elementTag, std::uint32_t& count) {
  if (!GetU32(count)) return false;
  // Limits the element loop in GetPayload. With 20 bytes left, a list of Int64 can hold 20 / 8 = 2
  // elements, so a count of 3 is refused; dividing also avoids an overflowing product.
  if (count > Remaining() / MinPayloadSize(elementTag)) {
    Fail(BinaryError::Truncated);
    return false;
  }
  return true;
}

bool WriteBinaryBytes(std::ostream& out, std::span<const std::uint8_t> bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushed before the state is tested, so that a failure to pass on buffered bytes is reported
  // too.
  return static_cast<bool>(out.flush());
}

std::optional<std::vector<std::uint8_t>> ReadBinaryBytes(std::istream& in) {
  if (!in) return std::nullopt;
  // Stream buffer iterators keep whitespace bytes, which formatted reading would skip. The extra
  // parentheses stop this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace fpsclient::engine
