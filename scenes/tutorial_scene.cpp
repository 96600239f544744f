#include "fpsclient/menu/tutorial_sequence.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

void BuildTutorialScene(engine::Scene& scene) {
  engine::GameObject* tutorial = scene.CreateObject("TutorialMode");
  tutorial->AddComponent<engine::Text>()->text = "Tutorial";
  tutorial->AddComponent<TutorialSequence>();
}

void BuildTrainSelectionScene(engine::Scene& scene) {
  engine::GameObject* page = scene.CreateObject("TrainSelectionPage");
  page->AddComponent<engine::Text>()->text = "Train selection";
  // The way to the multiplayer account.
  layout::Button(page, "LoadLogin", "Multiplayer",
                 [] { engine::Engine::Current()->LoadScene(std::string("Login")); });
}

}  // namespace fpsclient
