#include "api/json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <system_error>
#include <tuple>

#include "api/json_detail.h"
#include "api/json_double.h"

using json_detail::HashKey;
using json_detail::kLinearLookup;

namespace {

constexpr char32_t kReplacement = 0xFFFD;

constexpr std::array<bool, 256> CharSet(std::string_view chars) {
  std::array<bool, 256> set{};
  for (char c : chars)
    set[static_cast<unsigned char>(c)] = true;
  return set;
}

// Bytes that end a plain run inside a string being read: the closing quote, an escape, and the
// start of a multi-byte sequence that has to be checked.
constexpr std::array<bool, 256> StringStops() {
  std::array<bool, 256> set = CharSet("\"\\");
  for (int c = 0x80; c < 256; ++c)
    set[c] = true;
  return set;
}

// Bytes that cannot be written as themselves: all but printable ASCII, the quote and backslash.
constexpr std::array<bool, 256> WriteStops() {
  std::array<bool, 256> set = CharSet("\"\\");
  for (int c = 0; c < 256; ++c)
    set[c] = set[c] || c < 32 || c > 126;
  return set;
}

constexpr std::array<bool, 256> kStringStops = StringStops();
constexpr std::array<bool, 256> kWriteStops = WriteStops();

// Eight bytes at a time, for the long plain runs of strings.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t Load8(const void* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
// Whether a byte of the word is zero.
constexpr std::uint64_t HasZero(std::uint64_t word) {
  return (word - kOnes) & ~word & kHighBits;
}
constexpr std::uint64_t HasByte(std::uint64_t word, unsigned char c) {
  return HasZero(word ^ (kOnes * c));
}
// Whether the word holds a byte of kStringStops.
bool HasStringStop(std::uint64_t word) {
  return (HasByte(word, '"') | HasByte(word, '\\') | (word & kHighBits)) != 0;
}
// Whether the word holds a byte of kWriteStops: below 32, '"', '\\', or 127 and up. A carry out
// of a byte only happens from one that is 0x80 or more, which counts anyway.
bool HasWriteStop(std::uint64_t word) {
  const std::uint64_t below32 = (word - kOnes * 0x20) & ~word & kHighBits;
  const std::uint64_t from127 = (word | (word + kOnes)) & kHighBits;
  return (below32 | from127 | HasByte(word, '"') | HasByte(word, '\\')) != 0;
}

// The first byte from p on that is one of kStringStops, or end.
const char* SkipPlain(const char* p, const char* end) {
  while (end - p >= 8 && !HasStringStop(Load8(p)))
    p += 8;
  while (p != end && !kStringStops[static_cast<unsigned char>(*p)])
    ++p;
  return p;
}

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes taken
  bool valid;
};

// Decodes the multi-byte sequence at p (*p >= 0x80). A bad sequence yields U+FFFD for its maximal
// valid prefix (at least one byte), the usual way of replacing broken UTF-8.
CodePoint DecodeUtf8(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  std::size_t trail;
  char32_t value;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;  // overlong
    if (lead == 0xED) upper = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;  // overlong
    if (lead == 0xF4) upper = 0x8F;  // beyond U+10FFFF
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t length = 1;
  for (; length <= trail; ++length) {
    if (p + length == end || p[length] < lower || p[length] > upper) {
      return {kReplacement, length, false};
    }
    value = value << 6 | (p[length] & 0x3F);
    lower = 0x80;
    upper = 0xBF;
  }
  return {value, length, true};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | c >> 12),
                          static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {
        static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
        static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
  }
}

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ---- Parser ----

// Reads one value with an explicit stack of the open objects and arrays. Their members wait in
// shared scratch lists until the container closes; every value is read straight into its slot:
// the last member of the innermost container, or the root.
class Json::Parser {
 public:
  static constexpr std::string_view WHITE_SPACE = " \t\n\r";
  static constexpr std::string_view WORD_BREAK = " \t\n\r{}[],:\"";

  explicit Parser(std::string_view text)
      : json{text.data(), text.data(), text.data() + text.size()} {}

  Result Parse();

 private:
  // The reader over the text.
  struct TextReader {
    const char* begin;
    const char* next;  // the next character to take
    const char* end;
  };
  struct Frame {
    bool isObject;
    std::size_t start;  // first member of this container in `items` or `entries`
  };

  TOKEN NextToken();
  std::string_view ReadWord();
  void ReadNumber(Value& slot);
  void ReadString(std::string& out);
  bool ReadEscapedUnit(const char*& p, std::string& out, char32_t& high);

  Value& Slot();
  bool Begin(TOKEN token);
  bool ReadOn(TOKEN& token);
  void Abandon();
  void Close();
  bool HasDuplicateKeys(std::size_t start);

  void Fail(ParseError::Code code, const char* at);

  static constexpr std::array<bool, 256> kWhiteSpace = CharSet(WHITE_SPACE);
  static constexpr std::array<bool, 256> kWordBreak = CharSet(WORD_BREAK);

  TextReader json;
  std::optional<ParseError> error;
  Value root;
  std::vector<Frame> frames;
  std::vector<Value> items;         // elements of the open arrays
  std::vector<Map::Entry> entries;  // members of the open objects
  std::vector<std::uint32_t> seen;  // hash table for HasDuplicateKeys
};

Json::Result Json::Parser::Parse() {
  TOKEN token = NextToken();
  for (;;) {
    // `token` starts the value of the current slot.
    bool complete = Begin(token);
    for (;;) {
      if (error) return {Value(), std::move(error)};
      if (complete && frames.empty()) return {std::move(root), std::nullopt};
      // The innermost container reads on: it ends (complete again), or `token` starts its next
      // member, whose slot is in place.
      complete = ReadOn(token);
      if (!complete && !error) break;
    }
  }
}

Json::TOKEN Json::Parser::NextToken() {
  if (json.next == json.end) {
    Fail(ParseError::Code::EndOfText, json.next);
    return TOKEN::NONE;
  }
  const char* p = json.next;
  while (p != json.end && kWhiteSpace[static_cast<unsigned char>(*p)]) {
    ++p;
    // Indentation comes in long runs of blanks.
    while (json.end - p >= 8 && Load8(p) == kOnes * ' ')
      p += 8;
  }
  json.next = p;
  if (p == json.end) return TOKEN::NONE;  // the text ends in white space
  switch (*p) {
    case '{':
      return TOKEN::CURLY_OPEN;
    case '}':
      ++json.next;
      return TOKEN::CURLY_CLOSE;
    case '[':
      return TOKEN::SQUARED_OPEN;
    case ']':
      ++json.next;
      return TOKEN::SQUARED_CLOSE;
    case ',':
      ++json.next;
      return TOKEN::COMMA;
    case '"':
      return TOKEN::STRING;
    case ':':
      return TOKEN::COLON;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      return TOKEN::NUMBER;
    default:
      break;
  }
  const std::string_view word = ReadWord();
  if (word == "false") return TOKEN::FALSE;
  if (word == "true") return TOKEN::TRUE;
  if (word == "null") return TOKEN::NULL_;
  return TOKEN::NONE;
}

std::string_view Json::Parser::ReadWord() {
  const char* start = json.next;
  while (json.next != json.end && !kWordBreak[static_cast<unsigned char>(*json.next)])
    ++json.next;
  return {start, static_cast<std::size_t>(json.next - start)};
}

void Json::Parser::ReadNumber(Value& slot) {
  // The word, and whether it holds the "." that alone decides the kind. A word that is not wholly
  // a number of its kind reads as 0.
  const char* first = json.next;
  bool point = false;
  while (json.next != json.end && !kWordBreak[static_cast<unsigned char>(*json.next)]) {
    point |= *json.next == '.';
    ++json.next;
  }
  const char* last = json.next;
  if (point) {
    double number = 0;
    const auto [end, ec] = std::from_chars(first, last, number);
    slot.double_ = ec == std::errc() && end == last ? number : 0.0;
    slot.kind_ = Value::Kind::Double;
    return;
  }
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(first, last, number);
  slot.int_ = ec == std::errc() && end == last ? number : 0;
  slot.kind_ = Value::Kind::Int;
}

void Json::Parser::ReadString(std::string& out) {
  const char* p = json.next;
  const char* const end = json.end;
  if (p != end) ++p;  // the opening character
  const char* run = p;
  char32_t high = 0;  // a high surrogate from a \u escape, waiting for its low half
  auto settleHigh = [&] {
    if (high != 0) AppendUtf8(out, kReplacement);
    high = 0;
  };
  auto appendRun = [&] {
    if (p == run) return;
    settleHigh();
    out.append(run, p);
  };
  p = SkipPlain(p, end);
  if (p != end && *p == '"') {
    // No escape and no multi-byte sequence, as in most strings: one copy.
    out.assign(run, p);
    json.next = p + 1;
    return;
  }
  for (;;) {
    p = SkipPlain(p, end);
    if (p == end) {
      appendRun();
      break;
    }
    const unsigned char c = *p;
    if (c == '"') {
      appendRun();
      ++p;
      break;
    }
    if (c >= 0x80) {
      const CodePoint point = DecodeUtf8(reinterpret_cast<const unsigned char*>(p),
                                         reinterpret_cast<const unsigned char*>(end));
      if (point.valid) {
        p += point.length;
        continue;
      }
      appendRun();
      settleHigh();
      AppendUtf8(out, kReplacement);
      p += point.length;
      run = p;
      continue;
    }
    appendRun();
    if (++p == end) {
      run = p;  // a backslash at the very end ends the string
      break;
    }
    const char escaped = *p++;
    switch (escaped) {
      case '"':
      case '\\':
      case '/':
        settleHigh();
        out += escaped;
        break;
      case 'b':
        settleHigh();
        out += '\b';
        break;
      case 'f':
        settleHigh();
        out += '\f';
        break;
      case 'n':
        settleHigh();
        out += '\n';
        break;
      case 'r':
        settleHigh();
        out += '\r';
        break;
      case 't':
        settleHigh();
        out += '\t';
        break;
      case 'u':
        if (!ReadEscapedUnit(p, out, high)) return;
        break;
      default:
        // Any other escape is dropped with its backslash, a character of several bytes whole.
        if (static_cast<unsigned char>(escaped) >= 0x80) {
          p += DecodeUtf8(reinterpret_cast<const unsigned char*>(p - 1),
                          reinterpret_cast<const unsigned char*>(end))
                   .length -
               1;
        }
        break;
    }
    run = p;
  }
  settleHigh();
  json.next = p;
}

// Reads the four hex digits after "\u" at p as one UTF-16 code unit and appends it, pairing
// surrogates through `high`. False (with the error set) when the digits are missing or bad.
bool Json::Parser::ReadEscapedUnit(const char*& p, std::string& out, char32_t& high) {
  const char* escape = p - 2;
  if (json.end - p < 4) {
    Fail(ParseError::Code::CutEscape, escape);
    return false;
  }
  char32_t unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexDigit(p[i]);
    if (digit < 0) {
      Fail(ParseError::Code::BadEscape, escape);
      return false;
    }
    unit = unit << 4 | digit;
  }
  p += 4;
  if (high != 0) {
    if (IsLowSurrogate(unit)) {
      AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      high = 0;
      return true;
    }
    AppendUtf8(out, kReplacement);
    high = 0;
  }
  if (IsHighSurrogate(unit)) {
    high = unit;
  } else {
    AppendUtf8(out, IsLowSurrogate(unit) ? kReplacement : unit);
  }
  return true;
}

Json::Value& Json::Parser::Slot() {
  if (frames.empty()) return root;
  return frames.back().isObject ? entries.back().second : items.back();
}

// Reads the value that `token` starts into the current slot (a null): true when the value is
// whole, false when it opened an object or array.
bool Json::Parser::Begin(TOKEN token) {
  switch (token) {
    case TOKEN::CURLY_OPEN:
      ++json.next;
      frames.push_back({true, entries.size()});
      return false;
    case TOKEN::SQUARED_OPEN:
      ++json.next;
      frames.push_back({false, items.size()});
      return false;
    case TOKEN::STRING:
      ReadString(Slot().EmplaceText());
      return true;
    case TOKEN::NUMBER:
      ReadNumber(Slot());
      return true;
    case TOKEN::TRUE:
    case TOKEN::FALSE: {
      Value& slot = Slot();
      slot.bool_ = token == TOKEN::TRUE;
      slot.kind_ = Value::Kind::Bool;
      return true;
    }
    default:
      return true;  // no value: the slot stays null
  }
}

// Reads the innermost container on past separators: true when the container ends (closed, or
// malformed and so left as no value), false with `token` starting its next member and the
// member's slot in place (for an object, after its key and colon).
bool Json::Parser::ReadOn(TOKEN& token) {
  const bool isObject = frames.back().isObject;
  do {
    token = NextToken();
  } while (token == TOKEN::COMMA);
  if (token == (isObject ? TOKEN::CURLY_CLOSE : TOKEN::SQUARED_CLOSE)) {
    Close();
    return true;
  }
  if (!isObject) {
    if (token == TOKEN::COLON) {
      // Not a value, and the tokenizer leaves it in place: taken here, it makes the array
      // malformed like an unrecognised word would.
      ++json.next;
      token = TOKEN::NONE;
    }
    if (token == TOKEN::NONE) {
      Abandon();
      return true;
    }
    items.emplace_back();
    return false;
  }
  if (token == TOKEN::NONE) {
    Abandon();
    return true;
  }
  Map::Entry& entry = entries.emplace_back();
  ReadString(entry.first);
  if (error) return false;
  if (NextToken() != TOKEN::COLON) {
    entries.pop_back();
    Abandon();
    return true;
  }
  ++json.next;
  token = NextToken();
  return false;
}

void Json::Parser::Abandon() {
  const Frame frame = frames.back();
  frames.pop_back();
  if (frame.isObject) {
    entries.erase(entries.begin() + frame.start, entries.end());
  } else {
    items.erase(items.begin() + frame.start, items.end());
  }
}

void Json::Parser::Close() {
  const Frame frame = frames.back();
  frames.pop_back();
  // The members leave the scratch list before the container goes into its slot: the slot may sit
  // in the same list, just before them.
  if (!frame.isObject) {
    const auto first = items.begin() + frame.start;
    List list(std::make_move_iterator(first), std::make_move_iterator(items.end()));
    items.erase(first, items.end());
    Slot().EmplaceList().swap(list);
    return;
  }
  const auto first = entries.begin() + frame.start;
  std::vector<Map::Entry> members;
  if (HasDuplicateKeys(frame.start)) {
    Map map;
    for (auto entry = first; entry != entries.end(); ++entry) {
      map.Set(std::move(entry->first), std::move(entry->second));
    }
    members.swap(map.entries_);
  } else {
    members.assign(std::make_move_iterator(first), std::make_move_iterator(entries.end()));
  }
  entries.erase(first, entries.end());
  Slot().EmplaceMap().entries_.swap(members);
}

// Whether a key occurs twice among the members of the object being closed.
bool Json::Parser::HasDuplicateKeys(std::size_t start) {
  const std::size_t count = entries.size() - start;
  if (count <= kLinearLookup) {
    for (std::size_t i = start + 1; i < entries.size(); ++i) {
      for (std::size_t j = start; j < i; ++j) {
        if (entries[i].first == entries[j].first) return true;
      }
    }
    return false;
  }
  const std::size_t slots = std::bit_ceil(count * 2);
  if (seen.size() < slots) seen.resize(slots);
  std::fill_n(seen.begin(), slots, 0);
  const std::size_t mask = slots - 1;
  for (std::size_t i = start; i < entries.size(); ++i) {
    std::size_t slot = HashKey(entries[i].first) & mask;
    for (; seen[slot] != 0; slot = (slot + 1) & mask) {
      if (entries[seen[slot] - 1].first == entries[i].first) return true;
    }
    seen[slot] = static_cast<std::uint32_t>(i + 1);
  }
  return false;
}

void Json::Parser::Fail(ParseError::Code code, const char* at) {
  if (error) return;
  const std::size_t offset = at - json.begin;
  std::string message;
  switch (code) {
    case ParseError::Code::EndOfText:
      message = "the text ends at byte " + std::to_string(offset) + " where a value is due";
      break;
    case ParseError::Code::CutEscape:
      message = "the \\u escape at byte " + std::to_string(offset) + " is cut short";
      break;
    case ParseError::Code::BadEscape:
      message = "the \\u escape at byte " + std::to_string(offset) +
                " is not followed by four hexadecimal digits";
      break;
  }
  error = ParseError{code, offset, std::move(message)};
}

// ---- Serializer ----

// Writes with an explicit stack of the lists and maps being written, into a buffer that is sized
// ahead of the text so that small pieces go in without a check each.
class Json::Serializer {
 public:
  std::string Write(const Value& obj);

 private:
  struct Frame {
    const Value* container;
    std::size_t next;  // the member to write next
  };

  char* Room(std::size_t size) {
    if (builder.size() - length < size) {
      builder.resize(std::max(builder.size() * 2, length + size + 256));
    }
    return builder.data() + length;
  }
  void Put(char c) { *Room(1) = c, ++length; }
  void Put(const char* text, std::size_t size) {
    std::memcpy(Room(size), text, size);
    length += size;
  }
  void Begin(const Value& value);
  void WriteString(std::string_view text);
  static char* WriteUnit(char* out, char32_t unit);

  std::string builder;
  std::size_t length = 0;  // of the text in `builder`
  std::vector<Frame> frames;
};

std::string Json::Serializer::Write(const Value& obj) {
  // The buffer is kept for the next text written on this thread: growing a fresh one for every
  // text costs as much as the writing, every new page being a fault.
  constexpr std::size_t kKeptBuffer = std::size_t{16} << 20;
  thread_local std::string scratch;
  builder.swap(scratch);
  Begin(obj);
  // Members in a row are written in the inner loops; one that is a list or map is opened, and
  // written first (it is the new top frame, and `frame` is not touched again).
  while (!frames.empty()) {
    Frame& frame = frames.back();
    bool opened = false;
    if (const List* list = frame.container->GetList()) {
      while (!opened && frame.next < list->size()) {
        if (frame.next != 0) Put(',');
        const Value& item = (*list)[frame.next++];
        opened = item.IsContainer();
        Begin(item);
      }
      if (!opened) Put(']');
    } else {
      const Map& map = *frame.container->GetMap();
      while (!opened && frame.next < map.size()) {
        if (frame.next != 0) Put(',');
        const Map::Entry& entry = *(map.begin() + frame.next++);
        WriteString(entry.first);
        Put(':');
        opened = entry.second.IsContainer();
        Begin(entry.second);
      }
      if (!opened) Put('}');
    }
    if (!opened) frames.pop_back();
  }
  std::string text(builder.data(), length);
  if (builder.size() <= kKeptBuffer) builder.swap(scratch);
  return text;
}

// Writes a scalar whole, or opens a list or map for Write to fill.
void Json::Serializer::Begin(const Value& value) {
  switch (value.GetKind()) {
    case Value::Kind::Null:
      Put("null", 4);
      break;
    case Value::Kind::Bool:
      if (*value.GetBool()) {
        Put("true", 4);
      } else {
        Put("false", 5);
      }
      break;
    case Value::Kind::Int: {
      char* out = Room(20);
      length = std::to_chars(out, out + 20, *value.GetInt()).ptr - builder.data();
      break;
    }
    case Value::Kind::Double: {
      const double number = *value.GetDouble();
      if (!std::isfinite(number)) {
        Put("null", 4);  // JSON has no form for it
        break;
      }
      length = WriteDouble(Room(kDoubleRoom), number) - builder.data();
      break;
    }
    case Value::Kind::Text:
      WriteString(*value.GetText());
      break;
    case Value::Kind::List:
      Put('[');
      frames.push_back({&value, 0});
      break;
    case Value::Kind::Map:
      Put('{');
      frames.push_back({&value, 0});
      break;
  }
}

void Json::Serializer::WriteString(std::string_view text) {
  // The text goes in slices, each with room for its worst case, so that the loop writes through
  // a local cursor without a check per character. A character may run past its slice's end by
  // three bytes (a UTF-8 sequence), hence the margin.
  constexpr std::size_t kSlice = 4096;
  constexpr std::size_t kMostPerByte = 6;  // "\u001f" for one byte
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  auto room = [&] {
    const std::size_t slice = std::min<std::size_t>(kSlice, end - p);
    return Room(2 + kMostPerByte * (slice + 3));
  };
  char* out = room();
  *out++ = '"';
  for (;;) {
    const auto* const sliceEnd = p + std::min<std::size_t>(kSlice, end - p);
    while (p < sliceEnd) {
      while (sliceEnd - p >= 8 && !HasWriteStop(Load8(p))) {
        std::memcpy(out, p, 8);
        out += 8;
        p += 8;
      }
      while (p < sliceEnd && !kWriteStops[*p])
        *out++ = static_cast<char>(*p++);
      if (p >= sliceEnd) break;
      const char* shortEscape = nullptr;
      switch (*p) {
        case '"':
          shortEscape = "\\\"";
          break;
        case '\\':
          shortEscape = "\\\\";
          break;
        case '\b':
          shortEscape = "\\b";
          break;
        case '\f':
          shortEscape = "\\f";
          break;
        case '\n':
          shortEscape = "\\n";
          break;
        case '\r':
          shortEscape = "\\r";
          break;
        case '\t':
          shortEscape = "\\t";
          break;
        default:
          break;
      }
      if (shortEscape != nullptr) {
        std::memcpy(out, shortEscape, 2);
        out += 2;
        ++p;
      } else if (*p < 0x80) {
        out = WriteUnit(out, *p++);
      } else {
        const CodePoint point = DecodeUtf8(p, end);
        p += point.length;
        if (point.value < 0x10000) {
          out = WriteUnit(out, point.value);
        } else {
          out = WriteUnit(out, 0xD800 + ((point.value - 0x10000) >> 10));
          out = WriteUnit(out, 0xDC00 + ((point.value - 0x10000) & 0x3FF));
        }
      }
    }
    if (p >= end) break;
    length = out - builder.data();
    out = room();
  }
  *out++ = '"';
  length = out - builder.data();
}

char* Json::Serializer::WriteUnit(char* out, char32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char escape[] = {'\\',
                         'u',
                         kHex[unit >> 12 & 0xF],
                         kHex[unit >> 8 & 0xF],
                         kHex[unit >> 4 & 0xF],
                         kHex[unit & 0xF]};
  std::memcpy(out, escape, sizeof escape);
  return out + sizeof escape;
}

// ---- Json ----

Json::Result Json::Deserialize(std::optional<std::string_view> json) {
  if (!json) return {};
  Parser parser(*json);  // leaving the scope disposes of it and its reader
  return parser.Parse();
}

std::string Json::Serialize(const Value& obj) {
  Serializer serializer;
  return serializer.Write(obj);
}
