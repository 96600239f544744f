#include "fpsclient/api/json.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <system_error>
#include <tuple>

#include "fpsclient/api/json_detail.h"
#include "fpsclient/api/json_double.h"
#include "fpsclient/platform/crypto/utf16.h"

namespace fpsclient {

using crypto::AppendUtf8;
using crypto::DecodeUtf8;
using crypto::kReplacementCharacter;
using json_detail::HashKey;
using json_detail::kLinearLookup;

namespace {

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

// The two lower-case hex digits of each byte, for the writer's \u escapes.
constexpr std::array<std::array<char, 2>, 256> HexPairs() {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<std::array<char, 2>, 256> pairs{};
  for (int byte = 0; byte < 256; ++byte)
    pairs[byte] = {kHex[byte >> 4], kHex[byte & 0xF]};
  return pairs;
}
constexpr std::array<std::array<char, 2>, 256> kHexPairs = HexPairs();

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
// The high bit of each byte of the word that is one of kWriteStops: below 32, '"', '\\', or 127
// and up. A borrow or carry out of such a byte may mark bytes above it too, never one below the
// first. A carry out of a byte only happens from one that is 0x80 or more, which counts anyway.
std::uint64_t WriteStopBits(std::uint64_t word) {
  const std::uint64_t below32 = (word - kOnes * 0x20) & ~word & kHighBits;
  const std::uint64_t from127 = (word | (word + kOnes)) & kHighBits;
  return below32 | from127 | HasByte(word, '"') | HasByte(word, '\\');
}
bool HasWriteStop(std::uint64_t word) {
  return WriteStopBits(word) != 0;
}

// The first byte from p on that is one of kStringStops, or end: sixteen bytes at a time where
// the processor has the instructions, else eight.
const char* SkipPlain(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(
        bytes, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    const int mask = _mm_movemask_epi8(stops);  // high bits: stops and bytes from 0x80
    if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (end - p >= 8 && !HasStringStop(Load8(p)))
    p += 8;
  while (p != end && !kStringStops[static_cast<unsigned char>(*p)])
    ++p;
  return p;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ---- Arena ----

// The store of a read document: values, members and texts go into large blocks one after
// another, and the document goes away block by block.
class Json::Arena {
 public:
  explicit Arena(std::size_t textSize)
      : chunkSize_(std::clamp<std::size_t>(textSize, kMinChunk, kMaxChunk)) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    while (chunks_ != nullptr) {
      Chunk* chunk = chunks_;
      chunks_ = chunk->previous;
      ::operator delete(chunk);
    }
  }

  void* Allocate(std::size_t bytes, std::size_t align) {
    const std::size_t pad = -reinterpret_cast<std::uintptr_t>(next_) & (align - 1);
    if (bytes + pad > static_cast<std::size_t>(end_ - next_)) return AllocateChunk(bytes);
    char* const at = next_ + pad;
    next_ = at + bytes;
    return at;
  }

  // A text too long for a value's 32-bit length.
  std::string* Keep(std::string_view text) {
    return kept_.emplace_back(std::make_unique<std::string>(text)).get();
  }

 private:
  struct Chunk {
    Chunk* previous;
  };  // and then the chunk's bytes
  static constexpr std::size_t kMinChunk = 1024;
  static constexpr std::size_t kMaxChunk = 64 * 1024;

  void* AllocateChunk(std::size_t bytes) {
    // A large piece gets a chunk of its own, so that the rest of the current one is not lost.
    const bool own = bytes > std::min(chunkSize_, kMaxChunk / 4);
    const std::size_t size = own ? bytes : chunkSize_;
    auto* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + size));
    chunk->previous = chunks_;
    chunks_ = chunk;
    char* const data = reinterpret_cast<char*>(chunk + 1);
    if (own) return data;
    next_ = data + bytes;
    end_ = data + size;
    chunkSize_ = std::min(chunkSize_ * 2, kMaxChunk);
    return data;
  }

  Chunk* chunks_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t chunkSize_;
  std::vector<std::unique_ptr<std::string>> kept_;
};

// ---- Parser ----

// Reads one value with an explicit stack of the open objects and arrays. Their members wait on
// a scratch stack of values until the container closes; then they are copied, bit for bit, into
// one piece of the arena, and the container takes their place on the stack.
class Json::Parser {
 public:
  static constexpr std::string_view WHITE_SPACE = " \t\n\r";
  static constexpr std::string_view WORD_BREAK = " \t\n\r{}[],:\"";

  Parser(std::string_view text, Arena& arena)
      : json{text.data(), text.data(), text.data() + text.size()}, arena(arena) {
    stack.reserve(64);
  }

  void Parse(Result& result);

 private:
  // The reader over the text.
  struct TextReader {
    const char* begin;
    const char* next;  // the next character to take
    const char* end;
  };
  // A value on the stack: laid out as a Value, and moved about as plain bytes. Only what a read
  // document holds is ever here (scalars, inline texts, shared texts and containers), none of
  // which needs destroying.
  struct Raw {
    Value::Kind kind;
    Value::Storage storage;
    std::uint32_t size;
    std::uint64_t payload;
  };
  static_assert(sizeof(Raw) == sizeof(Value) && sizeof(Map::Entry) == 2 * sizeof(Value));
  struct Frame {
    bool isObject;
    std::size_t start;  // first member of this container on `stack`
  };
  static constexpr std::size_t kMostMembers = 0xFFFFFFFE;

  TOKEN NextToken();
  std::string_view ReadWord();
  Raw ReadNumber();
  Raw ReadNumberWord();
  static double ReadDouble(const char* first, const char* last);
  Raw ReadString();
  bool ReadEscapedUnit(const char*& p, std::string& out, char32_t& high);
  // A text value of the bytes at `chars`, which lie in the text being read when `inText`.
  Raw MakeText(const char* chars, std::size_t size, bool inText);

  bool Begin(TOKEN token);
  bool ReadOn(TOKEN& token);
  void Abandon();
  void Close();
  void CloseObject(std::size_t start);

  void Fail(ParseError::Code code, const char* at);

  static Raw Scalar(Value::Kind kind, std::uint64_t payload) {
    return {kind, Value::kOwned, 0, payload};
  }
  static std::string_view KeyText(const Raw& key);
  static bool SameKey(const Raw& a, const Raw& b);

  static constexpr std::array<bool, 256> kWhiteSpace = CharSet(WHITE_SPACE);
  static constexpr std::array<bool, 256> kWordBreak = CharSet(WORD_BREAK);

  TextReader json;
  Arena& arena;
  std::optional<ParseError> error;
  std::vector<Frame> frames;
  std::vector<Raw> stack;
  std::string text;  // a string being unescaped
};

void Json::Parser::Parse(Result& result) {
  TOKEN token = NextToken();
  for (;;) {
    // `token` starts the next value: the root, or the next member of the innermost container.
    bool complete = Begin(token);
    for (;;) {
      if (error) {
        result.error = std::move(error);
        return;
      }
      if (complete && frames.empty()) {
        std::memcpy(static_cast<void*>(&result.value), &stack.back(), sizeof(Value));
        return;
      }
      // The innermost container reads on: it ends (complete again), or `token` starts its next
      // member.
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

// A number is the word up to the next break; the "." alone decides its kind, and a word that is
// not wholly a number of its kind reads as 0. The plain forms are read here in one pass: an
// integer of up to 18 digits, and a decimal whose digits fit in 53 bits with a power of ten that
// a double holds exactly, which one multiplication or division then rounds correctly. Anything
// else goes to the library's reader.
Json::Parser::Raw Json::Parser::ReadNumber() {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = json.next;
  const char* const end = json.end;
  auto isDigit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  auto ended = [&] { return p == end || kWordBreak[static_cast<unsigned char>(*p)]; };
  const bool negative = *p == '-';
  p += negative;
  const char* const digits = p;
  std::uint64_t mantissa = 0;
  while (p != end && isDigit(*p))
    mantissa = mantissa * 10 + (*p++ - '0');
  const std::ptrdiff_t whole = p - digits;
  if (whole == 0 || whole > 18) return ReadNumberWord();
  if (ended()) {
    json.next = p;
    const auto magnitude = static_cast<std::int64_t>(mantissa);
    return Scalar(Value::Kind::Int, static_cast<std::uint64_t>(negative ? -magnitude : magnitude));
  }
  if (*p != '.') return ReadNumberWord();
  const char* const fraction = ++p;
  while (p != end && isDigit(*p))
    mantissa = mantissa * 10 + (*p++ - '0');
  const std::ptrdiff_t decimals = p - fraction;
  int exponent = -static_cast<int>(decimals);
  if (p != end && (*p == 'e' || *p == 'E') && decimals > 0) {
    ++p;
    const bool below = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    const char* const first = p;
    int power = 0;
    while (p != end && isDigit(*p)) {
      if (power < 100000) power = power * 10 + (*p - '0');
      ++p;
    }
    if (p == first) return ReadNumberWord();
    exponent += below ? -power : power;
  }
  if (!ended()) return ReadNumberWord();
  double number = 0;
  if (whole + decimals > 19) {
    number = ReadDouble(json.next, p);  // the digits do not fit in 64 bits
  } else if (mantissa <= std::uint64_t{1} << 53 && exponent >= -22 && exponent <= 22) {
    number = static_cast<double>(mantissa);
    number = exponent < 0 ? number / kPowers[-exponent] : number * kPowers[exponent];
    if (negative) number = -number;
  } else if (mantissa != 0 && ReadDecimal(mantissa, exponent, number)) {
    if (negative) number = -number;
  } else {
    number = ReadDouble(json.next, p);
  }
  json.next = p;
  return Scalar(Value::Kind::Double, std::bit_cast<std::uint64_t>(number));
}

// The word [first, last) with a "." as a double, or 0 when it is not wholly one.
double Json::Parser::ReadDouble(const char* first, const char* last) {
  double number = 0;
  const auto [end, ec] = std::from_chars(first, last, number);
  return ec == std::errc() && end == last ? number : 0.0;
}

Json::Parser::Raw Json::Parser::ReadNumberWord() {
  const char* first = json.next;
  bool point = false;
  while (json.next != json.end && !kWordBreak[static_cast<unsigned char>(*json.next)]) {
    point |= *json.next == '.';
    ++json.next;
  }
  const char* last = json.next;
  if (point)
    return Scalar(Value::Kind::Double, std::bit_cast<std::uint64_t>(ReadDouble(first, last)));
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(first, last, number);
  return Scalar(Value::Kind::Int,
                static_cast<std::uint64_t>(ec == std::errc() && end == last ? number : 0));
}

Json::Parser::Raw Json::Parser::MakeText(const char* chars, std::size_t size, bool inText) {
  Raw raw;
  if (size <= Value::kInlineText) {
    // Bytes 0 and 1 are the kind and the length, 2 to 15 the text, zero-padded. Where sixteen
    // bytes can be read at `chars` they go in as two words, masked.
    std::uint64_t low = 0, high = 0;
    if (inText && json.end - chars >= 16) {
      std::memcpy(&low, chars, 8);
      std::memcpy(&high, chars + 8, 8);
    } else {
      char padded[16] = {};
      std::memcpy(padded, chars, size);
      std::memcpy(&low, padded, 8);
      std::memcpy(&high, padded + 8, 8);
    }
    if (size < 8) {
      low &= (std::uint64_t{1} << 8 * size) - 1;
      high = 0;
    } else {
      high &= (std::uint64_t{1} << 8 * (size - 8)) - 1;
    }
    const std::uint64_t head = static_cast<std::uint64_t>(Value::Kind::Text) |
                               std::uint64_t{Value::kInline + size} << 8 | low << 16;
    const std::uint64_t tail = low >> 48 | high << 16;
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(reinterpret_cast<char*>(&raw), &head, 8);
    std::memcpy(reinterpret_cast<char*>(&raw) + 8, &tail, 8);
    return raw;
  }
  std::memset(&raw, 0, sizeof raw);
  raw.kind = Value::Kind::Text;
  raw.storage = Value::kShared;
  if (size >= Value::kHugeText) {
    raw.size = Value::kHugeText;
    raw.payload = reinterpret_cast<std::uintptr_t>(arena.Keep({chars, size}));
    return raw;
  }
  void* const copy = arena.Allocate(size, 1);
  std::memcpy(copy, chars, size);
  raw.size = static_cast<std::uint32_t>(size);
  raw.payload = reinterpret_cast<std::uintptr_t>(copy);
  return raw;
}

Json::Parser::Raw Json::Parser::ReadString() {
  const char* p = json.next;
  const char* const end = json.end;
  if (p != end) ++p;  // the opening character
  const char* run = p;
  p = SkipPlain(p, end);
  if (p != end && *p == '"') {
    // No escape and no multi-byte sequence, as in most strings: one copy.
    json.next = p + 1;
    return MakeText(run, p - run, true);
  }
  std::string& out = text;
  out.clear();
  char32_t high = 0;  // a high surrogate from a \u escape, waiting for its low half
  auto settleHigh = [&] {
    if (high != 0) AppendUtf8(out, kReplacementCharacter);
    high = 0;
  };
  auto appendRun = [&] {
    if (p == run) return;
    settleHigh();
    out.append(run, p);
  };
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
      // Multi-byte characters come in runs, in texts that are not in a Latin script.
      crypto::Utf8Decoded point;
      do {
        point = DecodeUtf8(reinterpret_cast<const unsigned char*>(p),
                           reinterpret_cast<const unsigned char*>(end));
        if (!point.valid) break;
        p += point.length;
      } while (p != end && static_cast<unsigned char>(*p) >= 0x80);
      if (point.valid) continue;
      appendRun();
      settleHigh();
      AppendUtf8(out, kReplacementCharacter);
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
        if (!ReadEscapedUnit(p, out, high)) return Scalar(Value::Kind::Null, 0);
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
  return MakeText(out.data(), out.size(), false);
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
    if (crypto::IsLowSurrogate(unit)) {
      AppendUtf8(out, crypto::CombineSurrogates(high, unit));
      high = 0;
      return true;
    }
    AppendUtf8(out, kReplacementCharacter);
    high = 0;
  }
  if (crypto::IsHighSurrogate(unit)) {
    high = unit;
  } else {
    AppendUtf8(out, crypto::IsLowSurrogate(unit) ? kReplacementCharacter : unit);
  }
  return true;
}

// Reads the value that `token` starts onto the stack: true when the value is whole, false when
// it opened an object or array.
bool Json::Parser::Begin(TOKEN token) {
  switch (token) {
    case TOKEN::CURLY_OPEN:
      ++json.next;
      frames.push_back({true, stack.size()});
      return false;
    case TOKEN::SQUARED_OPEN:
      ++json.next;
      frames.push_back({false, stack.size()});
      return false;
    case TOKEN::STRING:
      stack.push_back(ReadString());
      return true;
    case TOKEN::NUMBER:
      stack.push_back(ReadNumber());
      return true;
    case TOKEN::TRUE:
    case TOKEN::FALSE:
      stack.push_back(Scalar(Value::Kind::Bool, token == TOKEN::TRUE));
      return true;
    default:
      stack.push_back(Scalar(Value::Kind::Null, 0));  // no value
      return true;
  }
}

// Reads the innermost container on past separators: true when the container ends (closed, or
// malformed and so left as no value), false with `token` starting its next member (for an
// object, after its key and colon).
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
    return false;
  }
  if (token == TOKEN::NONE) {
    Abandon();
    return true;
  }
  stack.push_back(ReadString());
  if (error) return false;
  if (NextToken() != TOKEN::COLON) {
    Abandon();
    return true;
  }
  ++json.next;
  token = NextToken();
  return false;
}

void Json::Parser::Abandon() {
  stack.resize(frames.back().start);
  frames.pop_back();
  stack.push_back(Scalar(Value::Kind::Null, 0));
}

void Json::Parser::Close() {
  const Frame frame = frames.back();
  if ((stack.size() - frame.start) / (frame.isObject ? 2 : 1) > kMostMembers) {
    Abandon();  // more than a container can count
    return;
  }
  frames.pop_back();
  if (frame.isObject) {
    CloseObject(frame.start);
    return;
  }
  const std::size_t count = stack.size() - frame.start;
  auto* const list = new (arena.Allocate(sizeof(List) + count * sizeof(Value), 8)) List();
  if (count != 0) {
    list->data_ = reinterpret_cast<Value*>(list + 1);
    list->size_ = static_cast<std::uint32_t>(count);
    std::memcpy(static_cast<void*>(list->data_), &stack[frame.start], count * sizeof(Value));
  }
  stack.resize(frame.start);
  stack.push_back({Value::Kind::List, Value::kShared, 0, reinterpret_cast<std::uintptr_t>(list)});
}

std::string_view Json::Parser::KeyText(const Raw& key) {
  if (key.storage >= Value::kInline) {
    return {reinterpret_cast<const char*>(&key) + 2, std::size_t{key.storage} - Value::kInline};
  }
  if (key.size == Value::kHugeText) return *reinterpret_cast<const std::string*>(key.payload);
  return {reinterpret_cast<const char*>(key.payload), key.size};
}

// Inline keys are equal when all their bytes are: they are zero-padded.
bool Json::Parser::SameKey(const Raw& a, const Raw& b) {
  if (a.storage != b.storage) return false;
  if (a.storage >= Value::kInline) return std::memcmp(&a, &b, sizeof a) == 0;
  return a.size == b.size && KeyText(a) == KeyText(b);
}

// The members go into the arena in order; a key that comes again replaces the earlier value in
// its place. Small objects look for repeats by comparing keys; a large one hashes them into the
// index that its lookups use later.
void Json::Parser::CloseObject(std::size_t start) {
  using Entry = Map::Entry;
  const std::size_t count = (stack.size() - start) / 2;
  const std::size_t slots = Map::SlotsFor(count);
  auto* const map =
      new (arena.Allocate(sizeof(Map) + count * sizeof(Entry) + slots * sizeof(std::uint32_t), 8))
          Map();
  auto* const entries = reinterpret_cast<Raw*>(map + 1);  // key, value, key, value, ...
  const Raw* const members = &stack[start];
  std::size_t kept = 0;
  auto keep = [&](std::size_t member) {
    entries[2 * kept] = members[2 * member];
    entries[2 * kept + 1] = members[2 * member + 1];
    ++kept;
  };
  // Where the member's key is among those kept so far, or `kept`; large objects hash into the
  // index (behind all the entries) as they go.
  auto* const index = reinterpret_cast<std::uint32_t*>(entries + 2 * count);
  const std::size_t mask = slots - 1;
  if (slots != 0) std::memset(index, 0, slots * sizeof(std::uint32_t));
  for (std::size_t i = 0; i < count; ++i) {
    const Raw& key = members[2 * i];
    std::size_t found = kept;
    if (slots == 0) {
      for (std::size_t j = 0; j < kept; ++j) {
        if (SameKey(entries[2 * j], key)) {
          found = j;
          break;
        }
      }
    } else {
      std::size_t slot = HashKey(KeyText(key)) & mask;
      for (; index[slot] != 0; slot = (slot + 1) & mask) {
        if (SameKey(entries[2 * (index[slot] - 1)], key)) {
          found = index[slot] - 1;
          break;
        }
      }
      if (found == kept) index[slot] = static_cast<std::uint32_t>(kept + 1);
    }
    if (found == kept) {
      keep(i);
    } else {
      entries[2 * found + 1] = members[2 * i + 1];
    }
  }
  if (count != 0) {
    map->data_ = reinterpret_cast<Entry*>(entries);
    map->size_ = static_cast<std::uint32_t>(kept);
  }
  if (kept != count && Map::SlotsFor(kept) != 0) {
    // Repeated keys: the index moves up behind the entries kept, sized for them.
    std::memset(map->Index(), 0, map->Slots() * sizeof(std::uint32_t));
    for (std::size_t entry = 0; entry < kept; ++entry)
      map->Insert(entry);
  }
  stack.resize(start);
  stack.push_back({Value::Kind::Map, Value::kShared, 0, reinterpret_cast<std::uintptr_t>(map)});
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

// Writes with an explicit stack of the lists and maps being written, through a cursor into a
// buffer that is made room in ahead of each piece, so that small pieces go in without a check
// each. A buffer of ordinary size is kept per thread for the next text: growing a fresh one for
// every text costs as much as the writing, every new page being a fault. A text that outgrows it
// moves once into the string that will be returned, reserved from how far the writing has come,
// and the rest is written there in place: copying it whole at the end, into fresh pages, cost as
// much again as writing it.
class Json::Serializer {
 public:
  Serializer();
  ~Serializer();
  Serializer(const Serializer&) = delete;
  Serializer& operator=(const Serializer&) = delete;

  std::string Write(const Value& obj);

 private:
  struct Frame {
    const Value* items;         // of a list
    const Map::Entry* entries;  // of a map
    std::size_t next;           // the member to write next
    std::size_t size;
    std::size_t start;  // where its text starts
    bool isList;
  };
  struct Buffer {
    char* data = nullptr;
    std::size_t capacity = 0;

    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { std::free(data); }
    void Swap(Buffer& other) noexcept {
      std::swap(data, other.data);
      std::swap(capacity, other.capacity);
    }
  };
  static constexpr std::size_t kKeptBuffer = std::size_t{1} << 20;
  // The text written in place is lengthened a piece at a time, just ahead of the cursor: the
  // string fills what it adds with zeros, which is cheap while the piece is in the cache.
  static constexpr std::size_t kPiece = std::size_t{64} << 10;
  static constexpr std::size_t kScalarRoom = kDoubleRoom + 2;  // and a separator

  char* Room(std::size_t size) {
    if (static_cast<std::size_t>(limit - cursor) < size) Grow(size);
    return cursor;
  }
  void Grow(std::size_t size);
  std::size_t Estimate(std::size_t needed) const;
  // Writes a scalar or text whole, or opens a list or map for Write to fill.
  void Begin(const Value& value);
  // Opens a list or map: a new frame, unless it is empty and written whole.
  void Open(const Value& value);
  // Writes a value that is neither text, list nor map at out, where kScalarRoom bytes are free.
  static char* WriteScalar(char* out, const Value& value) {
    switch (value.kind_) {
      case Value::Kind::Null:
        std::memcpy(out, "null", 4);
        return out + 4;
      case Value::Kind::Bool:
        std::memcpy(out, value.bool_ ? "true" : "false", 5);
        return out + (value.bool_ ? 4 : 5);
      case Value::Kind::Int:
        // Small counts and flags are the most common: the library's writer, inline, is quickest.
        return static_cast<std::uint64_t>(value.int_) < 100000000
                   ? std::to_chars(out, out + 8, static_cast<std::uint32_t>(value.int_)).ptr
                   : WriteInteger(out, value.int_);
      default:
        if (!std::isfinite(value.double_)) {
          std::memcpy(out, "null", 4);  // JSON has no form for it
          return out + 4;
        }
        return WriteDouble(out, value.double_);
    }
  }
  void WriteText(const Value& text);
  void WriteString(std::string_view text);
  static char* WriteUnit(char* out, char32_t unit);

  static thread_local Buffer kept;
  Buffer buffer;
  std::string text;  // once the text is written in place
  bool inPlace = false;
  char* base;
  char* cursor;
  char* limit;
  std::vector<Frame> frames;
};

thread_local Json::Serializer::Buffer Json::Serializer::kept;

Json::Serializer::Serializer() {
  buffer.Swap(kept);
  base = cursor = buffer.data;
  limit = buffer.data + buffer.capacity;
}

Json::Serializer::~Serializer() {
  buffer.Swap(kept);
}

namespace {

// Asks the kernel for 2 MB pages under a long text: one page fault per 2 MB instead of 512, and
// the faults of fresh memory cost about half as much as writing the text into it.
void AdviseLargePages(char* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (address + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (address + size) & ~(kLargePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data, (void)size;
#endif
}

}  // namespace

// The length of the whole text, judged from the list or map open with the most members: its
// bytes per member so far, times its members, after the text before it. What follows it is not
// counted; a text that comes out longer grows by doubling. A guess from few members is held to a
// few times the text so far, so that a few long members first do not reserve a great deal.
std::size_t Json::Serializer::Estimate(std::size_t needed) const {
  const std::size_t used = cursor - base;
  const Frame* widest = nullptr;
  for (const Frame& frame : frames) {
    if (frame.next > 0 && (widest == nullptr || frame.size > widest->size)) widest = &frame;
  }
  std::size_t estimate = 2 * needed;
  if (widest != nullptr) {
    const double perMember = static_cast<double>(used - widest->start) / widest->next;
    const double whole = widest->start + perMember * widest->size;
    const double most = (widest->next >= 64 ? 128.0 : 8.0) * static_cast<double>(needed);
    estimate = std::max(estimate, static_cast<std::size_t>(std::min(whole * 1.125, most)));
  }
  return estimate;
}

void Json::Serializer::Grow(std::size_t size) {
  const std::size_t used = cursor - base;
  if (!inPlace && used + size + 4096 <= kKeptBuffer) {
    const std::size_t capacity =
        std::min(std::max(buffer.capacity * 2, used + size + 4096), kKeptBuffer);
    char* const data = static_cast<char*>(std::realloc(buffer.data, capacity));
    if (data == nullptr) throw std::bad_alloc();
    buffer.data = data;
    buffer.capacity = capacity;
    base = data;
  } else {
    if (!inPlace) {
      text.reserve(Estimate(used + size));
      AdviseLargePages(text.data(), text.capacity());
      text.assign(base, used);
      inPlace = true;
    }
    text.resize(used);
    if (text.capacity() < used + size) {
      text.reserve(std::max(2 * text.capacity(), used + size));
      AdviseLargePages(text.data(), text.capacity());
    }
    text.resize(std::min(text.capacity(), used + std::max(size, kPiece)));
    base = text.data();
  }
  cursor = base + used;
  limit = base + (inPlace ? text.size() : buffer.capacity);
}

std::string Json::Serializer::Write(const Value& obj) {
  Begin(obj);
  // Members in a row are written in the inner loops, through locals that the calls cannot
  // change; one that is a list or map is opened, and written first (it is the new top frame, and
  // `frame` is not touched again).
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const Value* inner = nullptr;
    std::size_t next = frame.next;
    const std::size_t size = frame.size;
    if (frame.isList) {
      const Value* const items = frame.items;
      while (next < size) {
        const Value& item = items[next];
        char* const out = Room(kScalarRoom);
        *out = ',';
        cursor = out + (next++ != 0);
        if (item.kind_ < Value::Kind::Text) {
          cursor = WriteScalar(cursor, item);
        } else if (item.kind_ == Value::Kind::Text) {
          WriteText(item);
        } else {
          inner = &item;
          break;
        }
      }
    } else {
      const Map::Entry* const entries = frame.entries;
      while (next < size) {
        const Map::Entry& entry = entries[next];
        char* out = Room(1);
        *out = ',';
        cursor = out + (next++ != 0);
        WriteText(entry.first.text_);
        out = Room(kScalarRoom);
        *out = ':';
        cursor = out + 1;
        const Value& member = entry.second;
        if (member.kind_ < Value::Kind::Text) {
          cursor = WriteScalar(cursor, member);
        } else if (member.kind_ == Value::Kind::Text) {
          WriteText(member);
        } else {
          inner = &member;
          break;
        }
      }
    }
    if (inner != nullptr) {
      frame.next = next;
      Open(*inner);
      continue;
    }
    *Room(1) = frame.isList ? ']' : '}';
    ++cursor;
    frames.pop_back();
  }
  if (!inPlace) return std::string(base, cursor);
  text.resize(cursor - base);
  return std::move(text);
}

void Json::Serializer::Begin(const Value& value) {
  if (value.kind_ < Value::Kind::Text) {
    cursor = WriteScalar(Room(kScalarRoom), value);
  } else if (value.kind_ == Value::Kind::Text) {
    WriteText(value);
  } else {
    Open(value);
  }
}

void Json::Serializer::Open(const Value& value) {
  char* const out = Room(2);
  const bool isList = value.kind_ == Value::Kind::List;
  const std::size_t size = isList ? value.list_->size_ : value.map_->size_;
  *out = isList ? '[' : '{';
  if (size == 0) {
    out[1] = isList ? ']' : '}';
    cursor = out + 2;
    return;
  }
  cursor = out + 1;
  frames.push_back({isList ? value.list_->data_ : nullptr, isList ? nullptr : value.map_->data_, 0,
                    size, static_cast<std::size_t>(out - base), isList});
}

void Json::Serializer::WriteText(const Value& text) {
  if (text.storage_ >= Value::kInline) {
    // Most keys and many texts are short enough to lie in their value: checked eight bytes at a
    // time (the last eight overlapping the first, or the bytes past a shorter text masked off)
    // and copied at one go.
    const std::size_t size = text.storage_ - Value::kInline;
    const char* const chars = reinterpret_cast<const char*>(&text) + 2;
    const std::uint64_t stops =
        size >= 8 ? WriteStopBits(Load8(chars)) | WriteStopBits(Load8(chars + size - 8))
                  : WriteStopBits(Load8(chars)) & ((std::uint64_t{1} << 8 * size) - 1);
    if (stops == 0) {
      char* const out = Room(Value::kInlineText + 2);
      *out = '"';
      std::memcpy(out + 1, chars, Value::kInlineText);
      out[1 + size] = '"';
      cursor = out + 2 + size;
      return;
    }
  }
  WriteString(text.Text());
}

void Json::Serializer::WriteString(std::string_view text) {
  // The text goes in slices, each with room for its worst case, so that the loop writes through
  // a local cursor without a check per character. A character may run past its slice's end by
  // three bytes (a UTF-8 sequence), hence the margin.
  constexpr std::size_t kSlice = 4096;
  constexpr std::size_t kMostPerByte = 6;  // "\u001f" for one byte
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  if (text.size() <= 16) {
    // Most texts are short and plain: checked bytewise, copied at one go.
    std::size_t i = 0;
    while (i < text.size() && !kWriteStops[p[i]])
      ++i;
    if (i == text.size()) {
      char* const out = Room(18);
      *out = '"';
      std::memcpy(out + 1, p, i);
      out[1 + i] = '"';
      cursor = out + 2 + i;
      return;
    }
  }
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
        // Characters beyond ASCII mostly come in runs (words of a language that needs them):
        // the run is written whole before the plain scan takes over again.
        do {
          const crypto::Utf8Decoded point = DecodeUtf8(p, end);
          p += point.length;
          if (point.codePoint < 0x10000) {
            out = WriteUnit(out, point.codePoint);
          } else {
            out = WriteUnit(out, crypto::HighSurrogateOf(point.codePoint));
            out = WriteUnit(out, crypto::LowSurrogateOf(point.codePoint));
          }
        } while (p < sliceEnd && *p >= 0x80);
      }
    }
    if (p >= end) break;
    cursor = out;
    out = room();
  }
  *out++ = '"';
  cursor = out;
}

char* Json::Serializer::WriteUnit(char* out, char32_t unit) {
  std::memcpy(out, "\\u", 2);
  std::memcpy(out + 2, kHexPairs[unit >> 8 & 0xFF].data(), 2);
  std::memcpy(out + 4, kHexPairs[unit & 0xFF].data(), 2);
  return out + 6;
}

// ---- Json ----

Json::Result::Result() noexcept = default;
Json::Result::Result(const Result& other) : value(other.value), error(other.error) {}
Json::Result::Result(Result&& other) noexcept
    : error(std::move(other.error)), arena_(std::move(other.arena_)) {
  value.Steal(other.value);
}
Json::Result& Json::Result::operator=(const Result& other) {
  Result copy(other);
  return *this = std::move(copy);
}
Json::Result& Json::Result::operator=(Result&& other) noexcept {
  if (this != &other) {
    value.Reset();
    value.Steal(other.value);
    error = std::move(other.error);
    arena_ = std::move(other.arena_);
  }
  return *this;
}
Json::Result::~Result() = default;

Json::Result Json::Deserialize(std::optional<std::string_view> json) {
  Result result;
  if (!json) return result;
  result.arena_ = std::make_unique<Arena>(json->size());
  Parser(*json, *result.arena_).Parse(result);
  if (result.error) result.arena_.reset();
  return result;
}

std::string Json::Serialize(const Value& obj) {
  return Serializer().Write(obj);
}

}  // namespace fpsclient
