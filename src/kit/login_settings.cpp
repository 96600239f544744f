/*
 * Builds the login settings in layers and derives from them the script URLs, the cipher of the
 * remembered sign-in and the request hash. LoadSettings starts from the class defaults, applies
 * the asset and then the deployment, so the later source wins. Both pass through ApplySwitches,
 * which finds each name in kSwitches and lets the Assign overload for that member's type check and
 * store the value. The secret key feeds both LoginCipher and RequestHash, so another key changes
 * the hashes and also makes stored credentials unreadable.
 */
#include "fpsclient/kit/login_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "fpsclient/account/md5_sum.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/per_run.h"

namespace fpsclient {

namespace kit {
namespace {

using Member = std::variant<bool LoginSettings::*, int LoginSettings::*,
                            std::string LoginSettings::*, RememberMe LoginSettings::*>;

// The switches, under the names both the asset and the deployment's "loginSettings" use.
const std::array<std::pair<std::string_view, Member>, 12> kSwitches{{
    {"fullLogs", &LoginSettings::fullLogs},
    {"checkGameVersion", &LoginSettings::checkGameVersion},
    {"detectBan", &LoginSettings::detectBan},
    {"rememberMe", &LoginSettings::rememberMe},
    {"autoLoadScene", &LoginSettings::autoLoadScene},
    {"afterLoginScene", &LoginSettings::afterLoginScene},
    {"requireEmailVerification", &LoginSettings::requireEmailVerification},
    {"oneEmailManyAccounts", &LoginSettings::oneEmailManyAccounts},
    {"checkBanInGame", &LoginSettings::checkBanInGame},
    {"banCheckInterval", &LoginSettings::banCheckInterval},
    {"allowNickNameChange", &LoginSettings::allowNickNameChange},
    {"minPasswordLength", &LoginSettings::minPasswordLength},
}};

// The position of a name is the number of its RememberMe value, because Assign casts the index:
// "NoRemember" at index 2 becomes RememberMe::NoRemember. The two orders must change together.
constexpr std::array<std::string_view, 3> kRememberNames{"RememberUserName", "RememberSession",
                                                         "NoRemember"};

// The Assign overloads write out only after the value has passed its checks, so a refused value
// leaves the setting from the earlier layer in place.
template <class J>
bool Assign(const J& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.template get<bool>();
  return true;
}

// Whole numbers only; a number from the environment arrives as a floating-point value.
template <class J>
bool Assign(const J& value, int& out) {
  if (!value.is_number()) return false;
  // Reading as double lets 10 and 10.0 both give 10, while 10.5 fails the trunc test.
  double v = value.template get<double>();
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined: 3000000000 is refused here.
  if (std::trunc(v) != v || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

template <class J>
bool Assign(const J& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.template get<std::string>();
  return true;
}

template <class J>
bool Assign(const J& value, RememberMe& out) {
  if (!value.is_string()) return false;
  for (std::size_t i = 0; i < kRememberNames.size(); ++i) {
    // Names match exactly, case included; the number of a mode is not accepted in place of its
    // name.
    if (value.template get<std::string>() == kRememberNames[i]) {
      out = static_cast<RememberMe>(i);
      return true;
    }
  }
  return false;
}

void Warn(std::string_view source, std::string_view name, std::string_view why) {
  engine::Debug::LogWarning("Login setting \"" + std::string(name) + "\" of " +
                            std::string(source) + " ignored: " + std::string(why));
}

template <class J>
void ApplySwitches(LoginSettings& settings, const J& doc, std::string_view source,
                   std::string_view alsoKnown = {}) {
  // Walks the document rather than the table, so misspelt names surface as warnings and settings
  // not mentioned stay untouched. One bad member does not stop the rest.
  for (const auto& item : doc.items()) {
    const std::string& name = item.key();
    const auto& value = item.value();
    // Lets the asset carry productName, which is read separately, without a warning. The
    // deployment's call does not pass that name, so a productName there is reported as unknown and
    // ignored.
    if (name == alsoKnown) continue;
    auto it = std::find_if(kSwitches.begin(), kSwitches.end(),
                           [&](const auto& s) { return s.first == name; });
    if (it == kSwitches.end()) {
      Warn(source, name, "no such setting");
      continue;
    }
    // The kind of member pointer held in the table picks the Assign overload: "minPasswordLength"
    // holds a pointer to an int, so it needs a whole number.
    bool assigned =
        std::visit([&](auto member) { return Assign(value, settings.*member); }, it->second);
    if (!assigned) Warn(source, name, "wrong type of value " + value.dump());
  }
}

std::unique_ptr<LoginSettings> LoadSettings() {
  engine::Engine* e = engine::Engine::Current();
  std::optional<nlohmann::ordered_json> asset = e->resources().Load("LoginSettings");
  if (!asset || !asset->is_object()) return nullptr;
  auto settings = std::make_unique<LoginSettings>();
  if (auto it = asset->find("productName"); it != asset->end()) {
    if (!Assign(*it, settings->productName)) Warn("the resources", "productName", "not a text");
  }
  ApplySwitches(*settings, *asset, "the resources", "productName");
  const engine::DeploymentSettings& deployment = e->deployment();
  // Must follow the asset's pass to override it: with banCheckInterval 30 in the asset and 5 in
  // the deployment, 5 remains.
  ApplySwitches(*settings, deployment.loginSettings, "the deployment");
  settings->hostPath = deployment.loginServer.hostPath;
  settings->secretKey = deployment.loginServer.secretKey;
  // Each URL type gets its default first, so the deployment may name just a few scripts and no
  // slot stays empty for lack of an entry.
  for (std::size_t i = 0; i < kURLTypeCount; ++i) {
    settings->scripts[i] = DefaultScriptName(static_cast<URLType>(i));
  }
  for (const auto& [name, script] : deployment.loginServer.scripts) {
    if (auto type = URLTypeFromName(name)) {
      settings->scripts[static_cast<std::size_t>(*type)] = script;
    } else {
      Warn("the deployment", name, "no such URL type");
    }
  }
  return settings;
}

}  // namespace

LoginSettings* LoginSettings::Instance() {
  static engine::PerRun<LoginSettings> instance;
  return instance.Get(LoadSettings);
}

std::string LoginSettings::URL(URLType type) const {
  std::string url = hostPath;
  if (!url.ends_with('/')) url += '/';
  // With hostPath "host/game" and script "login" the result is "host/game/login.php". The at()
  // call throws for a type number outside the array.
  return url + scripts.at(static_cast<std::size_t>(type)) + ".php";
}

std::string LoginSettings::RememberedCredentials() const {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return {};
  std::string stored = e->settings().GetString(RememberKey());
  // Checked before the cipher is built, so having nothing stored does not depend on a valid key or
  // salt.
  if (stored.empty()) return {};
  std::optional<crypto::CredentialCipher> cipher = LoginCipher();
  return cipher ? cipher->Decrypt(stored) : std::string();
}

void LoginSettings::SaveRememberedCredentials(std::string_view credentials) const {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  std::optional<crypto::CredentialCipher> key = LoginCipher();
  // Only a text that needed encrypting is worth an error; clearing with the empty text works
  // without a cipher.
  if (!credentials.empty() && !key) {
    engine::Debug::LogError(
        "Can't encrypt: the encryption salt is not Base64 of 13 bytes, or there are no login "
        "settings.");
  }
  // An empty cipher text means delete. A save without a usable cipher therefore also removes the
  // older credentials instead of leaving them to be used at the next start.
  std::string cipher = key ? key->Encrypt(credentials) : std::string();
  engine::Result<void> stored = cipher.empty() ? e->settings().DeleteKey(RememberKey())
                                               : e->settings().SetString(RememberKey(), cipher);
  if (!stored) engine::Debug::LogError(stored.error().message);
}

void LoginSettings::DeleteRememberedCredentials() const {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  if (auto deleted = e->settings().DeleteKey(RememberKey()); !deleted)
    engine::Debug::LogError(deleted.error().message);
}

// Built anew on each call from the current settings and salt; saving and reading both go through
// here, so they use the same key.
std::optional<crypto::CredentialCipher> LoginCipher() {
  engine::Engine* e = engine::Engine::Current();
  const LoginSettings* settings = LoginSettings::Instance();
  if (!e || !settings) return std::nullopt;
  return crypto::CredentialCipher::FromBase64Salt(settings->secretKey,
                                                  e->deployment().encryptionSalt);
}

}  // namespace kit

// Supplies the configured key to the overload that takes one explicitly.
std::string RequestHash(std::string_view x) {
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  return RequestHash(x, settings ? settings->secretKey : std::string());
}

}  // namespace fpsclient
