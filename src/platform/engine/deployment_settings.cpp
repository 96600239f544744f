#include "fpsclient/platform/engine/deployment_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/local_file.h"

namespace fpsclient::engine {
namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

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
bool HasType(const nlohmann::json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.is_string();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value.is_boolean();
  } else if constexpr (std::is_same_v<T, double>) {
    return value.is_number();
  } else {
    return value.is_object() && std::all_of(value.begin(), value.end(),
                                            [](const nlohmann::json& v) { return v.is_string(); });
  }
}

// Reads a setting when present; false when it has another type.
template <class T>
bool Read(const nlohmann::json& doc, const char* key, T& out) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return true;
  if (!HasType<T>(*it)) return false;
  it->get_to(out);
  return true;
}

Error WrongType(const std::string& key) {
  return Error{ErrorCode::WrongType, "a deployment setting has the wrong type: " + key};
}

}  // namespace

Result<DeploymentSettings> DeploymentSettings::FromJson(nlohmann::json doc) {
  if (!doc.is_object()) {
    return Error{ErrorCode::Malformed, "the deployment settings must be a JSON object"};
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
                                   {"swarmShards", 1},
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
  for (auto [key, out] : {std::pair{"apiBaseURL", &s.apiBaseURL},
                          {"apiKey", &s.apiKey},
                          {"webSiteURL", &s.webSiteURL},
                          {"supportEmail", &s.supportEmail},
                          {"encryptionSalt", &s.encryptionSalt},
                          {"caFile", &s.caFile}}) {
    if (!Read(merged, key, *out)) return WrongType(key);
  }
  if (!Read(merged, "httpTimeoutSeconds", s.httpTimeoutSeconds)) {
    return WrongType("httpTimeoutSeconds");
  }
  if (!Read(merged, "maxResponseBytes", s.maxResponseBytes)) return WrongType("maxResponseBytes");
  if (!Read(merged, "allowCleartext", s.allowCleartext)) return WrongType("allowCleartext");
  if (!Read(merged, "swarmShards", s.swarmShards)) return WrongType("swarmShards");
  if (auto it = merged.find("loginServer"); it != merged.end() && it->is_object()) {
    if (!Read(*it, "hostPath", s.loginServer.hostPath)) return WrongType("loginServer.hostPath");
    if (!Read(*it, "secretKey", s.loginServer.secretKey)) {
      return WrongType("loginServer.secretKey");
    }
    if (!Read(*it, "scripts", s.loginServer.scripts)) return WrongType("loginServer.scripts");
  }
  if (auto it = merged.find("loginSettings"); it != merged.end() && it->is_object()) {
    s.loginSettings = *it;
  }
  // The transport turns the time-out into whole milliseconds: past an hour, or not a positive
  // number, is a mistake in the file, not a wish.
  if (!(s.httpTimeoutSeconds > 0 && s.httpTimeoutSeconds <= kMaxTimeoutSeconds)) {
    return Error{ErrorCode::WrongType, "httpTimeoutSeconds must be more than 0 and at most " +
                                           NumberText(kMaxTimeoutSeconds) + ", not " +
                                           NumberText(s.httpTimeoutSeconds)};
  }
  if (!(s.maxResponseBytes >= 1 && s.maxResponseBytes <= kMaxResponseBytes &&
        s.maxResponseBytes == std::floor(s.maxResponseBytes))) {
    return Error{ErrorCode::WrongType, "maxResponseBytes must be a whole number from 1 to " +
                                           NumberText(kMaxResponseBytes) + ", not " +
                                           NumberText(s.maxResponseBytes)};
  }
  if (!(s.swarmShards >= 1 && s.swarmShards <= kMaxSwarmShards &&
        s.swarmShards == std::floor(s.swarmShards))) {
    return Error{ErrorCode::WrongType, "swarmShards must be a whole number from 1 to " +
                                           NumberText(kMaxSwarmShards) + ", not " +
                                           NumberText(s.swarmShards)};
  }
  s.raw = std::move(merged);
  return s;
}

Result<DeploymentSettings> DeploymentSettings::Load(const std::string& file) {
  nlohmann::json doc = nlohmann::json::object();
  if (!file.empty()) {
    Result<std::string> text = ReadLocalFile(file, kDeploymentFileLimit);
    if (!text) return text.error();
    // The nesting is checked on the text: the merge and the environment walk below recurse.
    Result<nlohmann::json> parsed = json::Parse<nlohmann::json>(*text);
    if (!parsed) return Error{parsed.error().code, file + ": " + parsed.error().message};
    doc = std::move(*parsed);
  }
  Result<DeploymentSettings> s = FromJson(std::move(doc));
  if (!s && !file.empty()) return Error{s.error().code, file + ": " + s.error().message};
  return s;
}

}  // namespace fpsclient::engine
