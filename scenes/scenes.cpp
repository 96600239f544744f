#include "fpsclient/scenes/scenes.h"

#include <string>

#include "fpsclient/scenes/layout.h"

namespace fpsclient {

namespace {

// A scene the game names but this client does not fill yet: a title, so a load is visible.
engine::SceneEntry StandIn(const std::string& name) {
  return {name, [name](engine::Scene& scene) {
            scene.CreateObject(name)->AddComponent<engine::Text>()->text = name;
          }};
}

}  // namespace

std::vector<engine::SceneEntry> GameScenes() {
  return {
      {"Start", BuildStartScene},
      {"MainMenu", BuildMainMenuScene},
      {"TutorialMode", BuildTutorialScene},
      {"TrainSelectionPage", BuildTrainSelectionScene},
      {"Login", BuildLoginScene},
      {"Lobby", BuildLobbyScene},
      {"Match", BuildMatchScene},
      StandIn("AdminPanel"),
      StandIn("ClanMenu"),
  };
}

}  // namespace fpsclient
