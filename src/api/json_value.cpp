#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include "fpsclient/api/json.h"
#include "fpsclient/api/json_detail.h"

// The value tree: maps that keep their insertion order, and values that copy, compare and go
// away without recursing into deep trees. Lists and maps keep their members in plain arrays that
// grow by moving the members bit for bit: a value points at nothing inside itself.

namespace fpsclient {

using json_detail::HashKey;
using json_detail::kLinearLookup;

namespace {

// Levels of a tree that a destructor handles by plain recursion before it switches to taking the
// rest apart iteratively; far below what any thread's stack holds.
constexpr int kDestroyDepth = 64;

template <typename T>
T* AllocateArray(std::size_t count) {
  return static_cast<T*>(::operator new(count * sizeof(T)));
}

std::uint32_t CheckedSize(std::size_t size) {
  if (size > 0xFFFFFFFE) throw std::length_error("Json: more than 2^32 - 2 members");
  return static_cast<std::uint32_t>(size);
}

}  // namespace

// ---- Value ----

Json::Value::Value(std::string_view text) : kind_(Kind::Text) {
  int_ = 0;
  if (text.size() <= kInlineText) {
    storage_ = static_cast<Storage>(kInline + text.size());
    if (!text.empty()) std::memcpy(reinterpret_cast<char*>(this) + 2, text.data(), text.size());
  } else {
    string_ = new std::string(text);
  }
}

Json::Value::Value(List list) : kind_(Kind::List) {
  list_ = new List(std::move(list));
}

Json::Value::Value(Map map) : kind_(Kind::Map) {
  map_ = new Map(std::move(map));
}

Json::Value::Value(float f) noexcept : kind_(Kind::Double) {
  double_ = f;
  if (!std::isfinite(f)) return;
  char text[32];
  const char* const end = std::to_chars(text, text + sizeof text, f).ptr;
  std::from_chars(text, end, double_);
}

Json::Value::Value(const Value& other) {
  int_ = 0;
  CopyShell(other);
  if (kind_ < Kind::List) return;
  // Level by level: every list and map is copied as a shell first and filled in when its turn
  // comes. Shells reserve their full size, so the pointers kept here stay valid.
  std::vector<std::pair<const Value*, Value*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    if (from->IsList()) {
      for (const Value& item : *from->list_) {
        List& list = *to->list_;
        Value* copy = new (list.data_ + list.size_++) Value();
        copy->CopyShell(item);
        if (item.kind_ >= Kind::List) pending.emplace_back(&item, copy);
      }
    } else {
      for (const auto& [key, item] : *from->map_) {
        Value& copy = to->map_->Append(key, Value()).second;
        copy.CopyShell(item);
        if (item.kind_ >= Kind::List) pending.emplace_back(&item, &copy);
      }
    }
  }
}

Json::Value::Value(Value&& other) noexcept {
  int_ = 0;
  if (other.storage_ != kShared) {
    Steal(other);
    return;
  }
  // What a read document holds stays with it; the taker gets a copy of its own.
  Value copy(other);
  Steal(copy);
  other.Reset();
}

Json::Value& Json::Value::operator=(const Value& other) {
  Value copy(other);
  return *this = std::move(copy);
}

Json::Value& Json::Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    Value taken(std::move(other));  // `other` may be part of this value's own tree
    Reset();
    Steal(taken);
  }
  return *this;
}

std::optional<std::string_view> Json::Value::GetText() const {
  if (!IsText()) return std::nullopt;
  return Text();
}

Json::List* Json::Value::GetList() {
  if (!IsList()) return nullptr;
  MakeOwn();
  return list_;
}

Json::Map* Json::Value::GetMap() {
  if (!IsMap()) return nullptr;
  MakeOwn();
  return map_;
}

void Json::Value::MakeOwn() {
  if (storage_ != kShared) return;
  Value copy(*this);
  Steal(copy);
}

const Json::Value* Json::Value::Find(std::string_view key) const {
  return IsMap() ? map_->Find(key) : nullptr;
}

bool operator==(const Json::Value& a, const Json::Value& b) {
  using Kind = Json::Value::Kind;
  std::vector<std::pair<const Json::Value*, const Json::Value*>> pending;
  const Json::Value* x = &a;
  const Json::Value* y = &b;
  for (;;) {
    if (x->kind_ != y->kind_) return false;
    switch (x->kind_) {
      case Kind::Null:
        break;
      case Kind::Bool:
        if (x->bool_ != y->bool_) return false;
        break;
      case Kind::Int:
        if (x->int_ != y->int_) return false;
        break;
      case Kind::Double:
        if (x->double_ != y->double_) return false;
        break;
      case Kind::Text:
        if (x->Text() != y->Text()) return false;
        break;
      case Kind::List:
        if (x->list_->size() != y->list_->size()) return false;
        for (std::size_t i = 0; i < x->list_->size(); ++i) {
          pending.emplace_back(&(*x->list_)[i], &(*y->list_)[i]);
        }
        break;
      case Kind::Map:
        if (x->map_->size() != y->map_->size()) return false;
        for (auto i = x->map_->begin(), j = y->map_->begin(); i != x->map_->end(); ++i, ++j) {
          if (i->first.View() != j->first.View()) return false;
          pending.emplace_back(&i->second, &j->second);
        }
        break;
    }
    if (pending.empty()) return true;
    std::tie(x, y) = pending.back();
    pending.pop_back();
  }
}

void Json::Value::CopyShell(const Value& other) {
  switch (other.kind_) {
    case Kind::Text:
      if (other.storage_ >= kInline) {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Value));
      } else {
        string_ = new std::string(other.Text());
        kind_ = Kind::Text;
        storage_ = kOwned;
      }
      return;
    case Kind::List:
      list_ = new List();
      list_->reserve(other.list_->size());
      break;
    case Kind::Map:
      map_ = new Map();
      map_->Grow(other.map_->size());
      break;
    default:
      int_ = other.int_;  // copies whichever scalar is there
      break;
  }
  kind_ = other.kind_;
  storage_ = kOwned;
}

void Json::Value::Steal(Value& other) noexcept {
  std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Value));
  other.kind_ = Kind::Null;
  other.storage_ = kOwned;
}

void Json::Value::Reset() noexcept {
  if (storage_ == kOwned && kind_ >= Kind::Text) Destroy();
  kind_ = Kind::Null;
  storage_ = kOwned;
  int_ = 0;
}

void Json::Value::Destroy() noexcept {
  if (kind_ == Kind::Text) {
    delete string_;
    return;
  }
  // Ordinary trees are destroyed by plain recursion, which costs nothing extra. Below a certain
  // depth the rest of a tree is taken apart level by level first, so that what is left holds no
  // non-empty list or map and the stack never grows with the tree.
  thread_local int depth = 0;
  if (depth >= kDestroyDepth) {
    std::vector<Value> pending;
    DetachNested(pending);
    while (!pending.empty()) {
      Value last = std::move(pending.back());
      pending.pop_back();
      last.DetachNested(pending);
    }
  }
  ++depth;
  if (kind_ == Kind::List) {
    delete list_;
  } else {
    delete map_;
  }
  --depth;
}

void Json::Value::DetachNested(std::vector<Value>& out) {
  auto detach = [&out](Value& child) {
    if ((child.IsList() && !child.list_->empty()) || (child.IsMap() && !child.map_->empty())) {
      out.push_back(std::move(child));  // leaves the child null
    }
  };
  if (IsList()) {
    for (Value& item : *list_)
      detach(item);
  } else if (IsMap()) {
    for (std::size_t i = 0; i < map_->size_; ++i)
      detach(map_->data_[i].second);
  }
}

// ---- List ----

Json::List::List(std::initializer_list<Value> items) {
  reserve(items.size());
  for (const Value& item : items)
    new (data_ + size_++) Value(item);
}

Json::List::List(const List& other) {
  reserve(other.size());
  for (const Value& item : other)
    new (data_ + size_++) Value(item);
}

Json::List::List(List&& other) noexcept {
  if (other.Shared()) {
    // Not the list's to take: a copy, and `other` stays as it is.
    new (this) List(static_cast<const List&>(other));
    return;
  }
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

Json::List& Json::List::operator=(const List& other) {
  List copy(other);
  return *this = std::move(copy);
}

Json::List& Json::List::operator=(List&& other) noexcept {
  // Through a temporary: `other` may be part of this list's own tree.
  List taken(std::move(other));
  std::swap(data_, taken.data_);
  std::swap(size_, taken.size_);
  std::swap(capacity_, taken.capacity_);
  return *this;
}

Json::List::~List() {
  if (Shared()) return;
  for (std::uint32_t i = 0; i < size_; ++i)
    data_[i].~Value();
  ::operator delete(data_);
}

void Json::List::push_back(Value value) {
  if (size_ == capacity_) reserve(std::max<std::size_t>(4, std::size_t{capacity_} * 2));
  new (data_ + size_++) Value(std::move(value));
}

void Json::List::reserve(std::size_t size) {
  if (size <= capacity_ || size == 0) return;
  Value* items = AllocateArray<Value>(CheckedSize(size));
  if (size_ != 0) std::memcpy(static_cast<void*>(items), data_, size_ * sizeof(Value));
  if (!Shared()) ::operator delete(data_);
  data_ = items;
  capacity_ = static_cast<std::uint32_t>(size);
}

bool operator==(const Json::List& a, const Json::List& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// ---- Map ----

Json::Map::Map(std::vector<Entry> entries) {
  Grow(entries.size());
  for (Entry& entry : entries)
    Set(entry.first.View(), std::move(entry.second));
}

Json::Map::Map(std::initializer_list<Entry> entries) {
  Grow(entries.size());
  for (const Entry& entry : entries)
    Set(entry.first.View(), entry.second);
}

// The copy builds its own index when it needs one.
Json::Map::Map(const Map& other) {
  Grow(other.size());
  for (const Entry& entry : other)
    Append(entry.first, entry.second);
}

Json::Map::Map(Map&& other) noexcept {
  if (other.Shared()) {
    new (this) Map(static_cast<const Map&>(other));
    return;
  }
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

Json::Map& Json::Map::operator=(const Map& other) {
  Map copy(other);
  return *this = std::move(copy);
}

Json::Map& Json::Map::operator=(Map&& other) noexcept {
  // Through a temporary: `other` may be part of this map's own tree.
  Map taken(std::move(other));
  std::swap(data_, taken.data_);
  std::swap(size_, taken.size_);
  std::swap(capacity_, taken.capacity_);
  return *this;
}

Json::Map::~Map() {
  if (Shared()) return;
  for (std::uint32_t i = 0; i < size_; ++i)
    data_[i].~Entry();
  ::operator delete(data_);
}

Json::Value& Json::Map::Set(std::string_view key, Value value) {
  const std::size_t found = IndexOf(key);
  if (found != npos) {
    data_[found].second = std::move(value);
    return data_[found].second;
  }
  return Append(key, std::move(value)).second;
}

Json::Map::Entry& Json::Map::Append(Key key, Value value) {
  if (size_ == capacity_) Grow(std::max<std::size_t>(4, std::size_t{capacity_} * 2));
  Entry* entry = new (data_ + size_++) Entry(std::move(key), std::move(value));
  if (capacity_ > kLinearLookup) Insert(size_ - 1);
  return *entry;
}

void Json::Map::Grow(std::size_t capacity) {
  if (capacity <= capacity_ || capacity == 0) return;
  // Only an own map grows: a shared one is copied before it can change.
  const std::size_t slots = SlotsFor(CheckedSize(capacity));
  void* const block = ::operator new(capacity * sizeof(Entry) + slots * sizeof(std::uint32_t));
  auto* const entries = static_cast<Entry*>(block);
  if (size_ != 0) std::memcpy(static_cast<void*>(entries), data_, size_ * sizeof(Entry));
  ::operator delete(data_);
  data_ = entries;
  capacity_ = static_cast<std::uint32_t>(capacity);
  if (slots == 0) return;
  std::memset(Index(), 0, slots * sizeof(std::uint32_t));
  for (std::size_t entry = 0; entry < size_; ++entry)
    Insert(entry);
}

std::size_t Json::Map::SlotsFor(std::size_t entries) {
  return entries > kLinearLookup ? std::bit_ceil(entries * 2) : 0;
}

std::uint32_t* Json::Map::Index() const {
  return reinterpret_cast<std::uint32_t*>(data_ + (Shared() ? size_ : capacity_));
}

std::size_t Json::Map::Slots() const {
  return SlotsFor(Shared() ? size_ : capacity_);
}

// At most half full, so that probe runs stay short.
void Json::Map::Insert(std::size_t entry) {
  std::uint32_t* const index = Index();
  const std::size_t mask = Slots() - 1;
  std::size_t slot = HashKey(data_[entry].first.View()) & mask;
  while (index[slot] != 0)
    slot = (slot + 1) & mask;
  index[slot] = static_cast<std::uint32_t>(entry + 1);
}

const Json::Value* Json::Map::Find(std::string_view key) const {
  const std::size_t found = IndexOf(key);
  return found == npos ? nullptr : &data_[found].second;
}

Json::Value* Json::Map::Find(std::string_view key) {
  const std::size_t found = IndexOf(key);
  return found == npos ? nullptr : &data_[found].second;
}

bool operator==(const Json::Map& a, const Json::Map& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::size_t Json::Map::IndexOf(std::string_view key) const {
  if (size_ <= kLinearLookup) {
    for (std::size_t i = 0; i < size_; ++i) {
      if (data_[i].first.View() == key) return i;
    }
    return npos;
  }
  const std::uint32_t* const index = Index();
  const std::size_t mask = Slots() - 1;
  for (std::size_t slot = HashKey(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = index[slot];
    if (entry == 0) return npos;
    if (data_[entry - 1].first.View() == key) return entry - 1;
  }
}

}  // namespace fpsclient
