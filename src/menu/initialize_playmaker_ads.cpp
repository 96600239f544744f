#include "menu/initialize_playmaker_ads.h"

#include "platform/ads/ads_service.h"

void InitializePlaymakerAds::Awake() {
  ads::AdsService::Initialize();
  ads::AdsService::SetDataProtectionConsent(true);
  ads::AdsService::SetCcpaConsent(true);
}
