#include "menu/tutorial_sequence.h"
#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"
#include "scenes/layout.h"
#include "scenes/scenes.h"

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
