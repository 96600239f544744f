/*
 * Holds integers and texts in memory and mirrors them to one JSON file. The constructor loads the
 * file, and the getters then answer from memory alone. Each change is made on a copy of the map
 * and passed to Commit, which writes the copy first and adopts it only once the write has
 * succeeded. When a file loads badly or in part, KeepAside tries to move it away and, if that
 * works, saves the entries that could be read.
 */
#include "fpsclient/platform/engine/stored_settings.h"

#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/atomic_file.h"
#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient::engine {

namespace {

// Expects an integer. Unsigned values are compared as 64-bit unsigned, since 18446744073709551615
// would turn into -1 in the signed read below and pass as an int.
bool FitsInt(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  }
  auto v = value.get<std::int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

Result<void> Save(const std::string& path,
                  const std::map<std::string, StoredSettings::Value>& values) {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& entry : values) {
    // An int becomes a JSON number and a string a JSON text, the two kinds Load accepts.
    std::visit([&](auto& v) { doc[entry.first] = v; }, entry.second);
  }
  // Texts that are not UTF-8 are kept as U+FFFD rather than failing every later save.
  return WriteFileAtomically(
      path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace

StoredSettings::StoredSettings(std::string path) : path_(std::move(path)) {
  Load();
}

void StoredSettings::Load() {
  Result<std::string> text = ReadLocalFile(path_, kSettingsFileLimit);
  if (!text) {
    // With no file there is nothing to keep: the settings stay empty and nothing is written.
    if (text.error().code != ErrorCode::Missing)
      KeepAside("cannot be read (" + text.error().message + ")");
    return;
  }
  Result<nlohmann::json> doc = json::Parse<nlohmann::json>(*text);
  if (!doc || !doc->is_object()) {
    KeepAside("are unreadable (" + (doc ? std::string("not a JSON object") : doc.error().message) +
              ")");
    return;
  }
  std::string dropped;
  for (auto& [key, value] : doc->items()) {
    if (value.is_number_integer() && FitsInt(value)) {
      values_[key] = value.get<int>();
    } else if (value.is_string()) {
      values_[key] = value.get<std::string>();
    } else {
      // One bad entry does not reject the others: {"a": 1, "b": 2.5} loads a and lists b here.
      dropped += (dropped.empty() ? "" : ", ") + key;
    }
  }
  if (!dropped.empty()) {
    // Called after the loop, because KeepAside saves values_, which must hold all accepted entries
    // by then.
    KeepAside("hold values that are neither a text nor a whole number in range (" + dropped + ")");
  }
}

// Moves the file out of the way, so what it held stays for the player or support to recover,
// then starts a fresh file with whatever could be read.
void StoredSettings::KeepAside(const std::string& why) {
  Result<std::string> aside = KeepFileAside(path_);
  if (!aside) {
    Debug::LogWarning("Stored settings in " + path_ + " " + why + " and could not be kept aside (" +
                      aside.error().message + "); they will be replaced");
    return;
  }
  Debug::LogWarning("Stored settings in " + path_ + " " + why + "; kept them as " + *aside +
                    " and started a fresh file");
  // A failure is only logged: the entries stay in memory, and the next Commit writes the whole map
  // again.
  if (Result<void> saved = Save(path_, values_); !saved) {
    Debug::LogError("Cannot save stored settings: " + saved.error().message);
  }
}

bool StoredSettings::HasKey(const std::string& key) const {
  return values_.count(key) > 0;
}

int StoredSettings::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A key stored as the other type gives the fallback, even though HasKey reports it as present.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

std::string StoredSettings::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return fallback;
}

Result<void> StoredSettings::SetInt(const std::string& key, int value) {
  return SetValues({{key, value}});
}

Result<void> StoredSettings::SetString(const std::string& key, const std::string& value) {
  return SetValues({{key, value}});
}

Result<void> StoredSettings::DeleteKey(const std::string& key) {
  // Deleting an absent key succeeds without a write.
  if (!values_.count(key)) return {};
  auto next = values_;
  next.erase(key);
  return Commit(std::move(next), key);
}

Result<void> StoredSettings::SetValues(const std::map<std::string, Value>& values) {
  auto next = values_;
  std::string keys;
  for (const auto& [key, value] : values) {
    next[key] = value;
    keys += (keys.empty() ? "" : ", ") + key;
  }
  return Commit(std::move(next), keys);
}

Result<void> StoredSettings::Commit(std::map<std::string, Value> next, const std::string& keys) {
  if (Result<void> saved = Save(path_, next); !saved) {
    return Error{ErrorCode::Io, "Cannot store " + keys + ": " + saved.error().message};
  }
  values_ = std::move(next);
  return {};
}

}  // namespace fpsclient::engine
