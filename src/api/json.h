#pragma once
// A small reader and writer for JSON of any shape: text in, a tree of plain values out, and the
// tree back out as compact JSON. The reader is lenient the way the game's backend answers need:
// commas are optional, unknown escapes are dropped, and a broken object or array reads as no value
// while reading goes on after it.
//
// A tree that Deserialize reads lives in one block store owned by its Result: reading and
// dropping it cost one allocation per block, not one per value. Such a tree is shared: a copy of
// it, or of any part of it, is an ordinary tree of its own, and so is the read tree itself from
// the first time it is asked for a list or map to change (GetList, GetMap on a non-const value).
// Moving a read tree out of its Result copies it.
//
// Nothing here throws but for want of memory (a list or map grown past 2^32 - 2 members throws
// std::length_error), and nothing recurses with the depth of the tree: reading, writing, copying,
// comparing and destroying a tree nested a hundred thousand levels deep is safe. Everything may be
// used from any thread, but one tree from one thread at a time.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fpsclient {

namespace json_detail {
template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                  (std::signed_integral<T> || sizeof(T) < sizeof(std::int64_t));
}  // namespace json_detail

class Json {
 public:
  class Value;
  class Key;
  class List;
  class Map;
  struct ParseError;
  class Result;

  // Reads one JSON value from the text; text after it is ignored.
  //   - an absent text, or one of only white space, gives no value (null) and no error;
  //   - a structure error inside an object or array makes that object or array null, and reading
  //     goes on, so the result is still a value;
  //   - the text ending where the next token is due (an empty text, "[1", "{\"a\":"), or a `\u`
  //     escape cut short or not hexadecimal, is a parse error: Result::error says what and where.
  // Text is UTF-8; a byte sequence in a string that is not UTF-8, and a `\u` escape of an unpaired
  // surrogate, read as U+FFFD.
  static Result Deserialize(std::optional<std::string_view> json);

  // Writes the value as compact JSON in pure ASCII: every character outside 32..126 as a `\u`
  // escape of its UTF-16 code units (lower-case hex), except `\b \f \n \r \t`. Floating-point
  // numbers always carry a "." so that they read back as floating point; one that is not finite
  // is written as null.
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
  class Arena;
  class Parser;
  class Serializer;
};

// One value of the tree: null, boolean, 64-bit integer, 64-bit floating point, UTF-8 text, list
// or map. An integer and a floating-point number are different kinds and never equal. A value
// moved from is null. Sixteen bytes: texts of up to 14 bytes are held inline.
class Json::Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Int, Double, Text, List, Map };

  Value() noexcept { int_ = 0; }
  Value(std::nullptr_t) noexcept { int_ = 0; }
  Value(bool b) noexcept : kind_(Kind::Bool) {
    int_ = 0;
    bool_ = b;
  }
  // Any integer type whose every value fits in 64 signed bits (so not an unsigned 64-bit one:
  // cast that); a char is a one-character text.
  template <json_detail::Integer T>
  Value(T i) noexcept : kind_(Kind::Int) {
    int_ = i;
  }
  Value(double d) noexcept : kind_(Kind::Double) { double_ = d; }
  // Kept as the double that the float's own shortest text names, so that 0.1f is written 0.1
  // and not as the double it widens to, 0.10000000149011612.
  Value(float f) noexcept;
  Value(char c) : Value(std::string_view(&c, 1)) {}
  Value(const char* text) : Value(std::string_view(text)) {}
  Value(const std::string& text) : Value(std::string_view(text)) {}
  Value(std::string_view text);
  Value(List list);
  Value(Map map);

  Value(const Value& other);
  Value(Value&& other) noexcept;  // leaves `other` null; takes a copy of a read (shared) tree
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (storage_ == kOwned && kind_ >= Kind::Text) Destroy();
  }

  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsInt() const { return kind_ == Kind::Int; }
  bool IsDouble() const { return kind_ == Kind::Double; }
  bool IsText() const { return kind_ == Kind::Text; }
  bool IsList() const { return kind_ == Kind::List; }
  bool IsMap() const { return kind_ == Kind::Map; }

  // The value as that kind, or nullptr (no text) when it is of another kind.
  const std::int64_t* GetInt() const { return IsInt() ? &int_ : nullptr; }
  const double* GetDouble() const { return IsDouble() ? &double_ : nullptr; }
  std::optional<std::string_view> GetText() const;
  const List* GetList() const { return IsList() ? list_ : nullptr; }
  const Map* GetMap() const { return IsMap() ? map_ : nullptr; }
  // For changing: a shared (read) list or map is first made a tree of this value's own.
  List* GetList();
  Map* GetMap();

  // The member under the key when this is a map that has it, else nullptr.
  const Value* Find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  friend class Json;

  // Where the contents of a text, list or map are.
  enum Storage : std::uint8_t {
    kOwned,   // on the heap, this value's own (a long text as a std::string)
    kShared,  // in a read document's arena: not this value's to free
    kInline,  // kInline + n: a text of n <= kInlineText bytes, in this value from byte 2 on,
              // zero-padded
  };
  static constexpr std::size_t kInlineText = 14;
  static constexpr std::uint32_t kHugeText = 0xFFFFFFFF;  // shared, in `string_`

  std::string_view Text() const;  // of a text value
  // Makes this (a null) a copy of a scalar or text, or an empty list or map sized for the
  // other's members.
  void CopyShell(const Value& other);
  // Makes this (a null) what `other` was, bit for bit, and `other` null.
  void Steal(Value& other) noexcept;
  void Reset() noexcept;
  void Destroy() noexcept;
  void MakeOwn();
  // Moves the non-empty lists and maps held directly by this one into `out`, leaving nulls.
  void DetachNested(std::vector<Value>& out);

  Kind kind_ = Kind::Null;
  Storage storage_ = kOwned;
  std::uint32_t size_ = 0;  // of a shared text
  union {
    bool bool_;
    std::int64_t int_;
    double double_;
    const char* chars_;
    std::string* string_;
    List* list_;
    Map* map_;
  };
};

inline std::string_view Json::Value::Text() const {
  if (storage_ >= kInline)
    return {reinterpret_cast<const char*>(this) + 2, std::size_t{storage_} - kInline};
  if (storage_ == kShared && size_ != kHugeText) return {chars_, size_};
  return *string_;
}

// The key of a map member: a text.
class Json::Key {
 public:
  Key(std::string_view text) : text_(text) {}
  Key(const char* text) : text_(text) {}
  Key(const std::string& text) : text_(text) {}

  std::string_view View() const { return text_.Text(); }
  operator std::string_view() const { return View(); }
  friend bool operator==(const Key& a, const Key& b) { return a.View() == b.View(); }

 private:
  friend class Json;
  Value text_;
};

// A sequence of values, used like a std::vector.
class Json::List {
 public:
  using value_type = Value;
  using iterator = Value*;
  using const_iterator = const Value*;

  List() noexcept = default;
  List(std::initializer_list<Value> items);
  List(const List& other);
  List(List&& other) noexcept;
  List& operator=(const List& other);
  List& operator=(List&& other) noexcept;
  ~List();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Value* begin() const { return data_; }
  const Value* end() const { return data_ + size_; }
  Value* begin() { return data_; }
  Value* end() { return data_ + size_; }
  const Value& operator[](std::size_t i) const { return data_[i]; }
  Value& operator[](std::size_t i) { return data_[i]; }
  const Value& back() const { return data_[size_ - 1]; }
  Value& back() { return data_[size_ - 1]; }

  void push_back(Value value);
  void reserve(std::size_t size);

  friend bool operator==(const List& a, const List& b);

 private:
  friend class Json;
  bool Shared() const { return data_ != nullptr && capacity_ == 0; }

  Value* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // 0 with items: they lie in a read document's arena
};

// A map from text keys to values that keeps its keys in the order of first insertion.
class Json::Map {
 public:
  using Entry = std::pair<Key, Value>;
  using const_iterator = const Entry*;

  Map() noexcept = default;
  // The entries in order; a key that comes again replaces the earlier value and keeps its place.
  explicit Map(std::vector<Entry> entries);
  Map(std::initializer_list<Entry> entries);
  Map(const Map& other);
  Map(Map&& other) noexcept;
  Map& operator=(const Map& other);
  Map& operator=(Map&& other) noexcept;
  ~Map();

  // Stores the value under the key: a new key goes last, a known key keeps its place.
  Value& Set(std::string_view key, Value value);
  // The value under the key, or nullptr.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);

  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Equal when they hold equal entries in the same order: the order is part of what is written.
  friend bool operator==(const Map& a, const Map& b);

 private:
  friend class Json;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  bool Shared() const { return data_ != nullptr && capacity_ == 0; }
  std::size_t IndexOf(std::string_view key) const;
  // Adds an entry without looking for its key.
  Entry& Append(Key key, Value value);
  void Grow(std::size_t capacity);
  // The open-addressing table of entry number + 1 (0 = free) that a map too large for a linear
  // search keeps behind its entries: for as many entries as it has room for, or has when shared.
  std::uint32_t* Index() const;
  std::size_t Slots() const;
  static std::size_t SlotsFor(std::size_t entries);
  void Insert(std::size_t entry);

  Entry* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // 0 with entries: they lie in a read document's arena
};

struct Json::ParseError {
  enum class Code {
    EndOfText,  // the text ends where the next token is due
    CutEscape,  // the text ends inside the four digits of a `\u` escape
    BadEscape,  // the four characters of a `\u` escape are not hexadecimal
  };
  Code code;
  std::size_t offset;  // in bytes from the start of the text
  std::string message;
};

// The outcome of Deserialize: the value read, or (with a null value) the reason it failed. It
// owns the store of the tree it read; a copy of it holds an ordinary copy of the tree.
class Json::Result {
 public:
  Value value;
  std::optional<ParseError> error;

  explicit operator bool() const { return !error; }

  Result() noexcept;
  Result(const Result& other);
  Result(Result&& other) noexcept;
  Result& operator=(const Result& other);
  Result& operator=(Result&& other) noexcept;
  ~Result();

 private:
  friend class Json;
  std::unique_ptr<Arena> arena_;
};

}  // namespace fpsclient
