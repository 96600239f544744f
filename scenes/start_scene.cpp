#include "menu/initialize_playmaker_ads.h"
#include "menu/navigation.h"
#include "scenes/scenes.h"

void BuildStartScene(engine::Scene& scene) {
  scene.CreateObject("InitializePlaymakerAds")->AddComponent<InitializePlaymakerAds>();
  scene.CreateObject("Navigation")->AddComponent<Navigation>();
}
