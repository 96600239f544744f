#include "fpsclient/scenes/scenes.h"

#include <string>

#include "fpsclient/scenes/layout.h"

namespace fpsclient {

namespace {

// A scene the game names but this client does not fill yet: a title, so a load is visible.
engine::SceneEntry StandIn(const std::string& name) {
  return {name, [name](engine::Scene& scene) {
            engine::GameObject* root = scene.CreateObject(name);
            layout::Screen(root);
            auto* title = root->AddComponent<engine::Text>();
            title->text = name;
            layout::Style(title, layout::kTitleFontSize, engine::TextAnchor::MiddleCenter);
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
