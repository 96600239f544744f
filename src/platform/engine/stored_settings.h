#pragma once
// Stored settings: integers and texts under keys, kept in one JSON file in the persistent data
// folder. Every change rewrites the file atomically (see atomic_file.h), so neither a crash nor a
// power cut leaves half a file. A missing file reads as no settings. A file that cannot be read, or
// that holds values this store cannot keep (another type, an integer out of range), is kept aside
// as "<file>.corrupt-<UTC time>" with a warning, so the next save does not destroy what was there.

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class StoredSettings {
 public:
  explicit StoredSettings(std::string path);

  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key, int fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);

  const std::string& path() const { return path_; }

 private:
  void Load();
  void KeepAside(const std::string& why);
  void Save() const;

  std::string path_;
  std::map<std::string, std::variant<int, std::string>> values_;
};

}  // namespace engine
