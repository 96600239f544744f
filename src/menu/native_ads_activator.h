#pragma once
// NativeAdsActivator: shows the native-ad slots that fit the screen when its object is enabled
// (slot 3 on a server-creation screen, slots 1 and 2 otherwise) and hides them when disabled.

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient {

class NativeAdsActivator : public engine::Behaviour {
 public:
  bool CreateServer = false;
  engine::Ref<engine::GameObject> NativeAds1;
  engine::Ref<engine::GameObject> NativeAds2;
  engine::Ref<engine::GameObject> NativeAds3;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace fpsclient
