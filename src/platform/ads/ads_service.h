#pragma once
// The ads service, headless: it serves no ads, but records that it was started and the consents
// it was given, and logs them, so the start-up scenes can be checked. One service per game (each
// engine is one phone), reached through the current engine; Reset() gives a test a fresh one.

#include <optional>

namespace fpsclient::ads {

class AdsService {
 public:
  static void Initialize();
  // The user's consent to personalised advertising under data-protection law.
  static void SetDataProtectionConsent(bool consent);
  // The user's consent under the California Consumer Privacy Act.
  static void SetCcpaConsent(bool consent);

  static int initializeCount();
  static std::optional<bool> dataProtectionConsent();
  static std::optional<bool> ccpaConsent();

  static void Reset();
};

}  // namespace fpsclient::ads
