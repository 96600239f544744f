#include "platform/engine/deployment_settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Environment values are text; keep the type of the value they replace where it is a number or a
// boolean, so FPSCLIENT_HTTPTIMEOUTSECONDS=5 stays a number.
nlohmann::json Typed(const nlohmann::json& old, const std::string& text) {
  if (old.is_boolean()) return text == "1" || text == "true";
  if (old.is_number()) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end && *end == '\0' && !text.empty()) return v;
  }
  return text;
}

// Applies FPSCLIENT_A_B=... to doc["a"]["b"], matching names case-insensitively so the documented
// spelling (apiBaseURL) is kept.
void ApplyEnvironment(nlohmann::json& doc, const std::string& prefix) {
  for (auto& [key, value] : doc.items()) {
    std::string name = prefix + "_" + Upper(key);
    if (value.is_object()) {
      ApplyEnvironment(value, name);
    } else if (const char* env = std::getenv(name.c_str())) {
      value = Typed(value, env);
    }
  }
}

template <class T>
void Read(const nlohmann::json& doc, const char* key, T& out) {
  if (auto it = doc.find(key); it != doc.end() && !it->is_null()) it->get_to(out);
}

}  // namespace

std::optional<DeploymentSettings> DeploymentSettings::FromJson(nlohmann::json doc,
                                                               std::string* error) {
  if (!doc.is_object()) {
    if (error) *error = "the deployment settings must be a JSON object";
    return std::nullopt;
  }
  // Every known key exists before the environment is applied, so any of them can be set from it.
  const nlohmann::json defaults = {{"apiBaseURL", ""},
                                   {"apiKey", ""},
                                   {"webSiteURL", ""},
                                   {"supportEmail", ""},
                                   {"encryptionSalt", ""},
                                   {"httpTimeoutSeconds", 30.0},
                                   {"caFile", ""},
                                   {"allowCleartext", false},
                                   {"loginServer", {{"hostPath", ""}, {"secretKey", ""}}}};
  nlohmann::json merged = defaults;
  merged.merge_patch(doc);
  ApplyEnvironment(merged, "FPSCLIENT");

  DeploymentSettings s;
  try {
    Read(merged, "apiBaseURL", s.apiBaseURL);
    Read(merged, "apiKey", s.apiKey);
    Read(merged, "webSiteURL", s.webSiteURL);
    Read(merged, "supportEmail", s.supportEmail);
    Read(merged, "encryptionSalt", s.encryptionSalt);
    Read(merged, "httpTimeoutSeconds", s.httpTimeoutSeconds);
    Read(merged, "caFile", s.caFile);
    Read(merged, "allowCleartext", s.allowCleartext);
    if (auto it = merged.find("loginServer"); it != merged.end() && it->is_object()) {
      Read(*it, "hostPath", s.loginServer.hostPath);
      Read(*it, "secretKey", s.loginServer.secretKey);
      Read(*it, "scripts", s.loginServer.scripts);
    }
    if (auto it = merged.find("loginSettings"); it != merged.end() && it->is_object()) {
      s.loginSettings = *it;
    }
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = std::string("a deployment setting has the wrong type: ") + e.what();
    return std::nullopt;
  }
  s.raw = std::move(merged);
  return s;
}

std::optional<DeploymentSettings> DeploymentSettings::Load(const std::string& file,
                                                           std::string* error) {
  nlohmann::json doc = nlohmann::json::object();
  if (!file.empty()) {
    std::ifstream in(file);
    if (!in) {
      if (error) *error = "cannot open the settings file " + file;
      return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
      if (error) *error = "the settings file " + file + " is not valid JSON";
      return std::nullopt;
    }
  }
  std::string why;
  auto s = FromJson(std::move(doc), &why);
  if (!s && error) *error = file.empty() ? why : file + ": " + why;
  return s;
}

}  // namespace engine
