/*
 * Switches the ad slots by the CreateServer flag, passing over slots that are not assigned.
 */
#include "fpsclient/menu/native_ads_activator.h"

namespace fpsclient {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& slot, bool shown) {
  if (slot) slot->SetActive(shown);
}

}  // namespace

void NativeAdsActivator::OnEnable() {
  SetShown(NativeAds3, CreateServer);
  SetShown(NativeAds1, !CreateServer);
  SetShown(NativeAds2, !CreateServer);
}

void NativeAdsActivator::OnDisable() {
  // CreateServer must not change while enabled, or the slots hidden here are not those shown.
  if (CreateServer) {
    SetShown(NativeAds3, false);
  } else {
    SetShown(NativeAds1, false);
    SetShown(NativeAds2, false);
  }
}

}  // namespace fpsclient
