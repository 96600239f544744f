#include "platform/engine/stored_settings.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/atomic_file.h"
#include "platform/engine/log.h"

namespace engine {

namespace {

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool FitsInt(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  }
  auto v = value.get<std::int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

StoredSettings::StoredSettings(std::string path) : path_(std::move(path)) {
  Load();
}

void StoredSettings::Load() {
  std::ifstream in(path_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) {
    in.close();
    KeepAside("are unreadable");
    return;
  }
  std::string dropped;
  for (auto& [key, value] : doc.items()) {
    if (value.is_number_integer() && FitsInt(value)) {
      values_[key] = value.get<int>();
    } else if (value.is_string()) {
      values_[key] = value.get<std::string>();
    } else {
      dropped += (dropped.empty() ? "" : ", ") + key;
    }
  }
  if (!dropped.empty()) {
    in.close();
    KeepAside("hold values that are neither a text nor a whole number in range (" + dropped + ")");
  }
}

// Moves the file out of the way, so what it held stays for the player or support to recover,
// then starts a fresh file with whatever could be read.
void StoredSettings::KeepAside(const std::string& why) {
  std::string aside = path_ + ".corrupt-" + UtcStamp();
  for (int n = 1; std::filesystem::exists(aside); ++n)
    aside = path_ + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
  if (std::rename(path_.c_str(), aside.c_str()) != 0) {
    Debug::LogWarning("Stored settings in " + path_ + " " + why +
                      " and could not be kept aside; they will be replaced");
  } else {
    Debug::LogWarning("Stored settings in " + path_ + " " + why + "; kept them as " + aside +
                      " and started a fresh file");
  }
  Save();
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
  if (Result<void> saved = WriteFileAtomically(path_, doc.dump(2) + "\n"); !saved) {
    Debug::LogError("Cannot save stored settings: " + saved.error().message);
  }
}

}  // namespace engine
