#include "menu/navigation.h"

#include "platform/ads/ads_service.h"
#include "platform/engine/engine.h"

void Navigation::Start() {
  StartCoroutine(LoadSceneSecuence());
}

engine::Task Navigation::LoadSceneSecuence() {
  co_await engine::WaitSeconds(1);
  ads::AdsService::SetDataProtectionConsent(true);
  co_await engine::WaitSeconds(1);
  engine::Engine::Current()->LoadScene(1);
}
