#pragma once
// Stored settings: integers and texts under keys, kept in one JSON file in the persistent data
// folder. Every change rewrites the file atomically (see atomic_file.h), so neither a crash nor a
// power cut leaves half a file, and reports whether it reached the disk: a change that could not
// be saved is not made, in the file or in what the getters answer. A missing file reads as no
// settings. A file that cannot be read (not a regular file, larger than kSettingsFileLimit, not
// JSON, nested too deep) or that holds values this store cannot keep (another type, an integer out
// of range) is kept aside as "<file>.corrupt-<UTC time>" with a warning, so the next save does not
// destroy what was there.

#include <map>
#include <string>
#include <variant>

#include "fpsclient/platform/engine/result.h"

namespace fpsclient::engine {

class StoredSettings {
 public:
  using Value = std::variant<int, std::string>;

  explicit StoredSettings(std::string path);

  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key, int fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  // Each fails (code Io, naming the key and the file) when the file could not be replaced; the
  // settings then stay as they were.
  Result<void> SetInt(const std::string& key, int value);
  Result<void> SetString(const std::string& key, const std::string& value);
  Result<void> DeleteKey(const std::string& key);
  // Stores every value in one save: after a kill at any moment, all of them or none are stored.
  Result<void> SetValues(const std::map<std::string, Value>& values);

  const std::string& path() const { return path_; }

 private:
  void Load();
  void KeepAside(const std::string& why);
  // Saves `next` and makes it the settings; on failure nothing changes.
  Result<void> Commit(std::map<std::string, Value> next, const std::string& keys);

  std::string path_;
  std::map<std::string, Value> values_;
};

}  // namespace fpsclient::engine
