#include "api/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "api/json_detail.h"
#include "api/json_double.h"

// The value tree: maps that keep their insertion order, and values that copy, compare and go
// away without recursing into deep trees.

using json_detail::HashKey;
using json_detail::kLinearLookup;

namespace {

// Levels of a tree that a destructor handles by plain recursion before it switches to taking the
// rest apart iteratively; far below what any thread's stack holds.
constexpr int kDestroyDepth = 64;

}  // namespace

// ---- Map ----

Json::Map::Map(std::vector<Entry> entries) {
  entries_.reserve(entries.size());
  for (Entry& entry : entries)
    Set(std::move(entry.first), std::move(entry.second));
}

Json::Map::Map(std::initializer_list<Entry> entries) : Map(std::vector<Entry>(entries)) {}

// The copy builds its own index when it needs one.
Json::Map::Map(const Map& other) : entries_(other.entries_) {}

Json::Map& Json::Map::operator=(const Map& other) {
  Map copy(other);
  return *this = std::move(copy);
}

Json::Map& Json::Map::operator=(Map&& other) noexcept {
  // Through a temporary: `other` may be part of this map's own tree.
  Map taken(std::move(other));
  entries_.swap(taken.entries_);
  index_.swap(taken.index_);
  return *this;
}

Json::Value& Json::Map::Set(std::string key, Value value) {
  const std::size_t found = IndexOf(key);
  if (found != npos) {
    entries_[found].second = std::move(value);
    return entries_[found].second;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  if (index_) Index(entries_.size() - 1);
  return entries_.back().second;
}

const Json::Value* Json::Map::Find(std::string_view key) const {
  const std::size_t found = IndexOf(key);
  return found == npos ? nullptr : &entries_[found].second;
}

Json::Value* Json::Map::Find(std::string_view key) {
  const std::size_t found = IndexOf(key);
  return found == npos ? nullptr : &entries_[found].second;
}

bool operator==(const Json::Map& a, const Json::Map& b) {
  return a.entries_ == b.entries_;
}

std::size_t Json::Map::IndexOf(std::string_view key) const {
  if (entries_.size() <= kLinearLookup) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return i;
    }
    return npos;
  }
  if (!index_) Reindex(std::bit_ceil(entries_.size() * 2));
  const std::vector<std::uint32_t>& index = *index_;
  const std::size_t mask = index.size() - 1;
  for (std::size_t slot = HashKey(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = index[slot];
    if (entry == 0) return npos;
    if (entries_[entry - 1].first == key) return entry - 1;
  }
}

void Json::Map::Index(std::size_t entry) const {
  std::vector<std::uint32_t>& index = *index_;
  // At most half full, so that probe runs stay short.
  if (entries_.size() * 2 > index.size()) {
    Reindex(index.size() * 2);
    return;
  }
  const std::size_t mask = index.size() - 1;
  std::size_t slot = HashKey(entries_[entry].first) & mask;
  while (index[slot] != 0)
    slot = (slot + 1) & mask;
  index[slot] = static_cast<std::uint32_t>(entry + 1);
}

void Json::Map::Reindex(std::size_t slots) const {
  if (!index_) index_ = std::make_unique<std::vector<std::uint32_t>>();
  std::vector<std::uint32_t>& index = *index_;
  index.assign(slots, 0);
  const std::size_t mask = slots - 1;
  for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
    std::size_t slot = HashKey(entries_[entry].first) & mask;
    while (index[slot] != 0)
      slot = (slot + 1) & mask;
    index[slot] = static_cast<std::uint32_t>(entry + 1);
  }
}

// ---- Value ----

Json::Value::Value(float f) noexcept : kind_(Kind::Double), double_(f) {
  if (!std::isfinite(f)) return;
  char text[32];
  const char* const end = std::to_chars(text, text + sizeof text, f).ptr;
  std::from_chars(text, end, double_);
}

Json::Value::Value(const Value& other) {
  CopyShell(other);
  if (!IsContainer()) return;
  // Level by level: every list and map is copied as a shell first and filled in when its turn
  // comes. Shells reserve their full size, so the pointers kept here stay valid.
  std::vector<std::pair<const Value*, Value*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    if (from->IsList()) {
      for (const Value& item : from->list_) {
        Value& copy = to->list_.emplace_back();
        copy.CopyShell(item);
        if (item.IsContainer()) pending.emplace_back(&item, &copy);
      }
    } else {
      for (const auto& [key, item] : from->map_.entries_) {
        Value& copy = to->map_.entries_.emplace_back(key, Value()).second;
        copy.CopyShell(item);
        if (item.IsContainer()) pending.emplace_back(&item, &copy);
      }
    }
  }
}

Json::Value& Json::Value::operator=(const Value& other) {
  Value copy(other);
  return *this = std::move(copy);
}

Json::Value& Json::Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    Value taken(std::move(other));  // `other` may be part of this value's own tree
    Reset();
    MoveFrom(taken);
  }
  return *this;
}

const Json::Value* Json::Value::Find(std::string_view key) const {
  return IsMap() ? map_.Find(key) : nullptr;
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
        if (x->text_ != y->text_) return false;
        break;
      case Kind::List:
        if (x->list_.size() != y->list_.size()) return false;
        for (std::size_t i = 0; i < x->list_.size(); ++i) {
          pending.emplace_back(&x->list_[i], &y->list_[i]);
        }
        break;
      case Kind::Map:
        if (x->map_.size() != y->map_.size()) return false;
        for (auto i = x->map_.begin(), j = y->map_.begin(); i != x->map_.end(); ++i, ++j) {
          if (i->first != j->first) return false;
          pending.emplace_back(&i->second, &j->second);
        }
        break;
    }
    if (pending.empty()) return true;
    std::tie(x, y) = pending.back();
    pending.pop_back();
  }
}

std::string& Json::Value::EmplaceText() {
  new (&text_) std::string();
  kind_ = Kind::Text;
  return text_;
}

Json::List& Json::Value::EmplaceList() {
  new (&list_) List();
  kind_ = Kind::List;
  return list_;
}

Json::Map& Json::Value::EmplaceMap() {
  new (&map_) Map();
  kind_ = Kind::Map;
  return map_;
}

void Json::Value::CopyShell(const Value& other) {
  switch (other.kind_) {
    case Kind::Text:
      new (&text_) std::string(other.text_);
      break;
    case Kind::List:
      new (&list_) List();
      list_.reserve(other.list_.size());
      break;
    case Kind::Map:
      new (&map_) Map();
      map_.entries_.reserve(other.map_.size());
      break;
    default:
      int_ = other.int_;  // copies whichever scalar is there
      break;
  }
  kind_ = other.kind_;
}

void Json::Value::Reset() noexcept {
  if (kind_ == Kind::Text) {
    text_.~basic_string();
  } else if (IsContainer()) {
    DestroyContainer();
  }
  kind_ = Kind::Null;
}

void Json::Value::DestroyContainer() noexcept {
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
    list_.~vector();
  } else {
    map_.~Map();
  }
  --depth;
}

void Json::Value::DetachNested(std::vector<Value>& out) {
  auto detach = [&out](Value& child) {
    if ((child.IsList() && !child.list_.empty()) || (child.IsMap() && !child.map_.empty())) {
      out.push_back(std::move(child));  // leaves the child null
    }
  };
  if (IsList()) {
    for (Value& item : list_)
      detach(item);
  } else if (IsMap()) {
    for (Map::Entry& entry : map_.entries_)
      detach(entry.second);
  }
}
