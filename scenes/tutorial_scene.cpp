#include "menu/tutorial_sequence.h"
#include "platform/engine/widgets.h"
#include "scenes/scenes.h"

void BuildTutorialScene(engine::Scene& scene) {
  engine::GameObject* tutorial = scene.CreateObject("TutorialMode");
  tutorial->AddComponent<engine::Text>()->text = "Tutorial";
  tutorial->AddComponent<TutorialSequence>();
}

void BuildTrainSelectionScene(engine::Scene& scene) {
  scene.CreateObject("TrainSelectionPage")->AddComponent<engine::Text>()->text = "Train selection";
}
