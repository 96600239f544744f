#pragma once
// A small reader and writer for JSON of any shape: text in, a tree of plain values out, and the
// tree back out as compact JSON. The reader is lenient the way the game's backend answers need:
// commas are optional, unknown escapes are dropped, and a broken object or array reads as no value
// while reading goes on after it.
//
// Nothing here throws, and nothing recurses with the depth of the tree: reading, writing, copying,
// comparing and destroying a tree nested a hundred thousand levels deep is safe. Everything may be
// used from any thread, but one tree from one thread at a time (lookups in a large map build an
// index on first use).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json_detail {
template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                  (std::signed_integral<T> || sizeof(T) < sizeof(std::int64_t));
}  // namespace json_detail

class Json {
 public:
  class Value;
  class Map;
  using List = std::vector<Value>;
  struct ParseError;
  struct Result;

  // Reads one JSON value from the text; text after it is ignored.
  //   - an absent text, or one of only white space, gives no value (null) and no error;
  //   - a structure error inside an object or array makes that object or array null, and reading
  //     goes on, so the result is still a value;
  //   - the text ending where the next token is due (an empty text, "[1", "{\"a\":"), or a \u
  //     escape cut short or not hexadecimal, is a parse error: Result::error says what and where.
  // Text is UTF-8; a byte sequence in a string that is not UTF-8, and a \u escape of an unpaired
  // surrogate, read as U+FFFD.
  static Result Deserialize(std::optional<std::string_view> json);

  // Writes the value as compact JSON in pure ASCII: every character outside 32..126 as a \u escape
  // of its UTF-16 code units (lower-case hex), except \b \f \n \r \t. Floating-point numbers always
  // carry a "." so that they read back as floating point; one that is not finite is written as
  // null.
  static std::string Serialize(const Value& obj);

 private:
  enum class TOKEN {
    NONE,
    CURLY_OPEN,
    CURLY_CLOSE,
    SQUARED_OPEN,
    SQUARED_CLOSE,
    COLON,
    COMMA,
    STRING,
    NUMBER,
    TRUE,
    FALSE,
    NULL_  // the C library's NULL macro takes the plain name
  };
  class Parser;
  class Serializer;
};

// A map from text keys to values that keeps its keys in the order of first insertion.
class Json::Map {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = std::vector<Entry>::const_iterator;

  Map() = default;
  // The entries in order; a key that comes again replaces the earlier value and keeps its place.
  explicit Map(std::vector<Entry> entries);
  Map(std::initializer_list<Entry> entries);
  Map(const Map& other);
  Map(Map&& other) noexcept = default;
  Map& operator=(const Map& other);
  Map& operator=(Map&& other) noexcept;

  // Stores the value under the key: a new key goes last, a known key keeps its place.
  Value& Set(std::string key, Value value);
  // The value under the key, or nullptr.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const;
  bool empty() const;

  // Equal when they hold equal entries in the same order: the order is part of what is written.
  friend bool operator==(const Map& a, const Map& b);

 private:
  friend class Json;
  friend class Value;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::size_t IndexOf(std::string_view key) const;
  void Index(std::size_t entry) const;
  void Reindex(std::size_t slots) const;

  std::vector<Entry> entries_;
  // Open-addressing table of entry number + 1 (0 = free), built once the map is too large for a
  // linear search.
  mutable std::unique_ptr<std::vector<std::uint32_t>> index_;
};

// One value of the tree: null, boolean, 64-bit integer, 64-bit floating point, UTF-8 text, list
// or map. An integer and a floating-point number are different kinds and never equal. A value
// moved from is null.
class Json::Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Int, Double, Text, List, Map };

  Value() noexcept {}
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : kind_(Kind::Bool), bool_(b) {}
  // Any integer type whose every value fits in 64 signed bits (so not an unsigned 64-bit one:
  // cast that); a char is a one-character text.
  template <json_detail::Integer T>
  Value(T i) noexcept : kind_(Kind::Int), int_(i) {}
  Value(double d) noexcept : kind_(Kind::Double), double_(d) {}
  // Kept as the double that the float's own shortest text names, so that 0.1f is written 0.1
  // and not as the double it widens to, 0.10000000149011612.
  Value(float f) noexcept;
  Value(char c) : Value(std::string(1, c)) {}
  Value(const char* text) : Value(std::string(text)) {}
  Value(std::string_view text) : Value(std::string(text)) {}
  Value(std::string text) noexcept : kind_(Kind::Text), text_(std::move(text)) {}
  Value(List list) noexcept : kind_(Kind::List), list_(std::move(list)) {}
  Value(Map map) noexcept : kind_(Kind::Map), map_(std::move(map)) {}

  Value(const Value& other);
  Value(Value&& other) noexcept { MoveFrom(other); }  // leaves `other` null
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (kind_ == Kind::Text) {
      text_.~basic_string();
    } else if (IsContainer()) {
      DestroyContainer();
    }
  }

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsInt() const { return kind_ == Kind::Int; }
  bool IsDouble() const { return kind_ == Kind::Double; }
  bool IsText() const { return kind_ == Kind::Text; }
  bool IsList() const { return kind_ == Kind::List; }
  bool IsMap() const { return kind_ == Kind::Map; }

  // The value as that kind, or nullptr when it is of another kind.
  const bool* GetBool() const { return IsBool() ? &bool_ : nullptr; }
  const std::int64_t* GetInt() const { return IsInt() ? &int_ : nullptr; }
  const double* GetDouble() const { return IsDouble() ? &double_ : nullptr; }
  const std::string* GetText() const { return IsText() ? &text_ : nullptr; }
  const List* GetList() const { return IsList() ? &list_ : nullptr; }
  const Map* GetMap() const { return IsMap() ? &map_ : nullptr; }
  std::string* GetText() { return IsText() ? &text_ : nullptr; }
  List* GetList() { return IsList() ? &list_ : nullptr; }
  Map* GetMap() { return IsMap() ? &map_ : nullptr; }

  // The member under the key when this is a map that has it, else nullptr.
  const Value* Find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  friend class Json;

  bool IsContainer() const { return kind_ >= Kind::List; }
  // These three expect a null value and make it an empty one of their kind.
  std::string& EmplaceText();
  List& EmplaceList();
  Map& EmplaceMap();
  // Makes this (a null) a copy of a scalar, or an empty list or map sized for the other's members.
  void CopyShell(const Value& other);
  void MoveFrom(Value& other) noexcept;
  void Reset() noexcept;
  void DestroyContainer() noexcept;
  // Moves the non-empty lists and maps held directly by this one into `out`, leaving nulls.
  void DetachNested(std::vector<Value>& out);

  Kind kind_ = Kind::Null;
  union {
    bool bool_;
    std::int64_t int_;
    double double_;
    std::string text_;
    List list_;
    Map map_;
  };
};

inline std::size_t Json::Map::size() const {
  return entries_.size();
}
inline bool Json::Map::empty() const {
  return entries_.empty();
}

// Leaves `other` null, so that what moves through scratch lists costs nothing to destroy.
inline void Json::Value::MoveFrom(Value& other) noexcept {
  switch (other.kind_) {
    case Kind::Null:
      break;
    case Kind::Bool:
      bool_ = other.bool_;
      break;
    case Kind::Int:
      int_ = other.int_;
      break;
    case Kind::Double:
      double_ = other.double_;
      break;
    case Kind::Text:
      new (&text_) std::string(std::move(other.text_));
      other.text_.~basic_string();
      break;
    case Kind::List:
      new (&list_) List(std::move(other.list_));
      other.list_.~vector();
      break;
    case Kind::Map:
      new (&map_) Map(std::move(other.map_));
      other.map_.~Map();
      break;
  }
  kind_ = other.kind_;
  other.kind_ = Kind::Null;
}

struct Json::ParseError {
  enum class Code {
    EndOfText,  // the text ends where the next token is due
    CutEscape,  // the text ends inside the four digits of a \u escape
    BadEscape,  // the four characters of a \u escape are not hexadecimal
  };
  Code code;
  std::size_t offset;  // in bytes from the start of the text
  std::string message;
};

// The outcome of Deserialize: the value read, or (with a null value) the reason it failed.
struct Json::Result {
  Value value;
  std::optional<ParseError> error;

  explicit operator bool() const { return !error; }
};
