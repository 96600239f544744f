#include "platform/engine/deployment_settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/engine/json_depth.h"

namespace engine {
namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Deeper documents are refused before anything walks them recursively: the settings have three
// levels, and a hostile file of thousands would overflow the stack.
constexpr int kMaxDepth = 32;
constexpr double kMaxTimeoutSeconds = 3600;
constexpr double kMaxResponseBytes = 1 << 30;

std::string NumberText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// The login switches a deployment may override. They are listed here with no value, so that an
// environment variable can set one the file leaves out; a switch still unset is dropped again.
constexpr const char* kLoginSwitches[] = {"fullLogs",
                                          "checkGameVersion",
                                          "detectBan",
                                          "rememberMe",
                                          "autoLoadScene",
                                          "afterLoginScene",
                                          "requireEmailVerification",
                                          "oneEmailManyAccounts",
                                          "checkBanInGame",
                                          "banCheckInterval",
                                          "allowNickNameChange",
                                          "minPasswordLength"};

// Environment values are text; keep the type of the value they replace where it is a number or a
// boolean, so FPSCLIENT_HTTPTIMEOUTSECONDS=5 stays a number. A key with no value yet takes a
// boolean or a number when the text is one.
nlohmann::json Typed(const nlohmann::json& old, const std::string& text) {
  if (old.is_boolean()) return text == "1" || text == "true";
  if (old.is_null() && (text == "true" || text == "false")) return text == "true";
  if (old.is_number() || old.is_null()) {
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
  if (JsonDepth(doc, kMaxDepth) > kMaxDepth) {
    if (error) *error = "the deployment settings nest deeper than " + std::to_string(kMaxDepth);
    return std::nullopt;
  }
  // Every known key exists before the environment is applied, so any of them can be set from it.
  const nlohmann::json defaults = {{"apiBaseURL", ""},
                                   {"apiKey", ""},
                                   {"webSiteURL", ""},
                                   {"supportEmail", ""},
                                   {"encryptionSalt", ""},
                                   {"httpTimeoutSeconds", 30.0},
                                   {"maxResponseBytes", 32 << 20},
                                   {"caFile", ""},
                                   {"allowCleartext", false},
                                   {"loginServer", {{"hostPath", ""}, {"secretKey", ""}}}};
  nlohmann::json merged = defaults;
  merged.merge_patch(doc);
  nlohmann::json& switches = merged["loginSettings"];
  if (switches.is_null()) switches = nlohmann::json::object();
  if (switches.is_object()) {
    for (const char* name : kLoginSwitches)
      switches.emplace(name, nullptr);
  }
  ApplyEnvironment(merged, "FPSCLIENT");
  if (switches.is_object()) {
    for (const char* name : kLoginSwitches) {
      if (switches[name].is_null()) switches.erase(name);
    }
  }

  DeploymentSettings s;
  try {
    Read(merged, "apiBaseURL", s.apiBaseURL);
    Read(merged, "apiKey", s.apiKey);
    Read(merged, "webSiteURL", s.webSiteURL);
    Read(merged, "supportEmail", s.supportEmail);
    Read(merged, "encryptionSalt", s.encryptionSalt);
    Read(merged, "httpTimeoutSeconds", s.httpTimeoutSeconds);
    Read(merged, "maxResponseBytes", s.maxResponseBytes);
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
  // The transport turns the time-out into whole milliseconds: past an hour, or not a positive
  // number, is a mistake in the file, not a wish.
  if (!(s.httpTimeoutSeconds > 0 && s.httpTimeoutSeconds <= kMaxTimeoutSeconds)) {
    if (error) {
      *error = "httpTimeoutSeconds must be more than 0 and at most " +
               NumberText(kMaxTimeoutSeconds) + ", not " + NumberText(s.httpTimeoutSeconds);
    }
    return std::nullopt;
  }
  if (!(s.maxResponseBytes >= 1 && s.maxResponseBytes <= kMaxResponseBytes &&
        s.maxResponseBytes == std::floor(s.maxResponseBytes))) {
    if (error) {
      *error = "maxResponseBytes must be a whole number from 1 to " +
               NumberText(kMaxResponseBytes) + ", not " + NumberText(s.maxResponseBytes);
    }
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
