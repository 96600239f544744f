#pragma once
// Stored settings: integers and texts under keys, kept in one JSON file in the persistent data
// folder. Every change rewrites the file atomically (a temporary file, then a rename), so a crash
// never leaves half a file. A missing or unreadable file reads as no settings.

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
  void Save() const;

  std::string path_;
  std::map<std::string, std::variant<int, std::string>> values_;
};

}  // namespace engine
