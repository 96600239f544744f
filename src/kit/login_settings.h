#pragma once
// The kit's login settings: where the login server is, the secret key shared with it, and the
// switches of the account screens and the data store. Read, never written, except the remembered
// sign-in. Main thread only.
//
// The switches come from the resources asset "LoginSettings" (members named as below), then from
// the deployment's "loginSettings" object, member by member. The host path, the secret key and the
// script names come from the deployment's "loginServer"; a URL type the deployment does not name
// keeps its default script. A member of the wrong type or an unknown name is logged as a warning
// and leaves the value as it was. The deployment is read when a run first reaches the settings.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fpsclient/account/url_type.h"
#include "fpsclient/platform/crypto/credential_cipher.h"

namespace fpsclient {

namespace kit {

enum class RememberMe { RememberUserName = 0, RememberSession = 1, NoRemember = 2 };

class LoginSettings {
 public:
  // The settings of the running engine, loaded on first use. nullptr while the asset
  // "LoginSettings" is missing or is not a JSON object (every call tries again).
  static LoginSettings* Instance();

  // Host path, a "/" when it does not end with one, the type's script name and ".php".
  std::string URL(URLType type) const;

  // The remembered sign-in ("name:password"), kept encrypted with LoginCipher() in the
  // stored settings under RememberKey(). Reading gives the empty text when nothing is stored or the
  // stored text no longer decrypts (another secret key or salt). Writing the empty text, or a text
  // that cannot be encrypted (no valid salt: logged as an error), stores nothing and removes what
  // was there, so credentials never sit in the stored settings in the clear.
  std::string RememberedCredentials() const;
  void SaveRememberedCredentials(std::string_view credentials) const;
  void DeleteRememberedCredentials() const;
  // The product name followed by ".login.remember".
  std::string RememberKey() const { return productName + ".login.remember"; }

  std::string hostPath;
  std::string secretKey;
  std::array<std::string, kURLTypeCount> scripts;  // script name per URL type, by its number

  std::string productName = "fpsclient";
  bool fullLogs = false;  // write the raw replies of init, sign-in and registration to the log
  bool checkGameVersion = true;
  bool detectBan = true;
  RememberMe rememberMe = RememberMe::RememberSession;
  bool autoLoadScene = false;
  std::string afterLoginScene = "NextLevelName";
  bool requireEmailVerification = true;
  bool oneEmailManyAccounts = false;
  bool checkBanInGame = true;
  int banCheckInterval = 10;  // whole seconds
  bool allowNickNameChange = true;
  int minPasswordLength = 5;
};

// The cipher of remembered credentials: the secret key of the login settings as the password and
// the deployment's encryptionSalt. nullopt without a running engine, login settings or a valid
// salt.
std::optional<crypto::CredentialCipher> LoginCipher();

}  // namespace kit

// The request hash H(x) under the secret key of the login settings (the empty key when there are
// none, which the server refuses).
std::string RequestHash(std::string_view x);

}  // namespace fpsclient
