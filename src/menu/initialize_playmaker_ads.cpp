/*
 * Sets up the ads service in Awake, initializing it before the consents are handed over.
 */
#include "fpsclient/menu/initialize_playmaker_ads.h"

#include "fpsclient/platform/ads/ads_service.h"

namespace fpsclient {

void InitializePlaymakerAds::Awake() {
  ads::AdsService::Initialize();
  ads::AdsService::SetDataProtectionConsent(true);
  ads::AdsService::SetCcpaConsent(true);
}

}  // namespace fpsclient
