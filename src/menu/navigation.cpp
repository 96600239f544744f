/*
 * Runs the start-up steps as a coroutine, so Start returns at once and frames go on during both
 * waits.
 */
#include "fpsclient/menu/navigation.h"

#include "fpsclient/platform/ads/ads_service.h"
#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

void Navigation::Start() {
  StartCoroutine(LoadSceneSecuence());
}

engine::Task Navigation::LoadSceneSecuence() {
  co_await engine::WaitSeconds(1);
  ads::AdsService::SetDataProtectionConsent(true);
  co_await engine::WaitSeconds(1);
  engine::Engine::Current()->LoadScene(1);
}

}  // namespace fpsclient
