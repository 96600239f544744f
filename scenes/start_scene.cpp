/*
 * Gives the start scene its two objects, each carrying a single component; nothing here links the
 * two.
 */
#include "fpsclient/menu/initialize_playmaker_ads.h"
#include "fpsclient/menu/navigation.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

void BuildStartScene(engine::Scene& scene) {
  scene.CreateObject("InitializePlaymakerAds")->AddComponent<InitializePlaymakerAds>();
  scene.CreateObject("Navigation")->AddComponent<Navigation>();
}

}  // namespace fpsclient
