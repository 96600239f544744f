#include "kit/lobby.h"
#include "scenes/layout.h"
#include "scenes/scenes.h"
#include "scenes/store_layout.h"

void BuildLobbyScene(engine::Scene& scene) {
  engine::GameObject* root = scene.CreateObject("Lobby");
  auto* lobby = root->AddComponent<kit::Lobby>();
  LayOutLobbyStore(root, *lobby);
}
