#pragma once
// Small helpers of the account service and the data store. Main thread only (they read the
// running engine's settings and log).

#include <string>
#include <string_view>
#include <vector>

#include "fpsclient/platform/engine/web_form.h"

namespace fpsclient {

class qn_DataBaseUtils {
 public:
  // Hours within the day and minutes of a duration, "{0:D2}h:{1:D2}m": 3660 -> "01h:01m",
  // 90061 -> "01h:01m" (whole days and seconds are dropped). Rounded to the millisecond first.
  static std::string TimeFormat(float seconds);

  // A decimal 32-bit integer (surrounding white space and a leading sign allowed); otherwise logs
  // the warning "Can't parse this string: " and the text, and gives 0.
  static int ToInt(std::string_view text);

  // Loads a scene of the build list, replacing the current scenes.
  static void LoadLevel(int sceneIndex);
  static void LoadLevel(const std::string& sceneName);

  // length characters drawn uniformly from a cryptographically secure source out of 62 letters
  // and digits (the key guards a password reset); the empty text for 0 or less.
  static std::string GenerateKey(int length);

  // Whether the haystack contains one of the needles (case-sensitive); false for no needles.
  static bool ContainsAny(std::string_view haystack, const std::vector<std::string>& needles);

  // The remembered-credential cipher: the login settings' secret key as the password and the
  // deployment's encryptionSalt (Base64 of 13 bytes). The empty text maps to the empty text.
  // Encrypt gives the empty text when there is no valid salt (logged as an error); Decrypt gives
  // the empty text for anything that does not decrypt.
  static std::string Encrypt(std::string_view text);
  static std::string Decrypt(std::string_view text);

  // As ::fpsclient::Md5Sum: 32 upper-case hexadecimal digits of the text's 7-bit ASCII MD5.
  static std::string Md5Sum(std::string_view text);

  // A new form; with addBasicHash, the field "hash" = H(account ID) of the data store's account
  // record, or of 1 when there is no data store or it holds no record yet.
  static engine::WebForm CreateForm(bool addBasicHash);
};

}  // namespace fpsclient
