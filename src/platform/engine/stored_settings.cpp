#include "platform/engine/stored_settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace engine {

StoredSettings::StoredSettings(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) {
    Debug::LogWarning("Stored settings in " + path_ + " are unreadable; starting empty");
    return;
  }
  for (auto& [key, value] : doc.items()) {
    if (value.is_number_integer()) {
      values_[key] = value.get<int>();
    } else if (value.is_string()) {
      values_[key] = value.get<std::string>();
    }
  }
}

bool StoredSettings::HasKey(const std::string& key) const {
  return values_.count(key) > 0;
}

int StoredSettings::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

std::string StoredSettings::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return fallback;
}

void StoredSettings::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Save();
}

void StoredSettings::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Save();
}

void StoredSettings::DeleteKey(const std::string& key) {
  if (values_.erase(key)) Save();
}

void StoredSettings::Save() const {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& entry : values_) {
    std::visit([&](auto& v) { doc[entry.first] = v; }, entry.second);
  }
  const std::string temp = path_ + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    out.flush();
    if (!out) {
      Debug::LogError("Cannot write stored settings to " + temp);
      return;
    }
  }
  if (std::rename(temp.c_str(), path_.c_str()) != 0) {
    Debug::LogError("Cannot replace stored settings file " + path_);
  }
}

}  // namespace engine
