/*
 * Builds the objects of two scenes, each under one root object that carries its own title text.
 * The first root also gets a TutorialSequence component, which this builder adds without
 * configuring; the second gets a button that loads the scene named "Login".
 */
#include "fpsclient/menu/tutorial_sequence.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

void BuildTutorialScene(engine::Scene& scene) {
  engine::GameObject* tutorial = scene.CreateObject("TutorialMode");
  layout::Screen(tutorial);
  auto* title = tutorial->AddComponent<engine::Text>();
  title->text = "Tutorial";
  layout::Style(title, layout::kTitleFontSize, engine::TextAnchor::MiddleCenter);
  tutorial->AddComponent<TutorialSequence>();
}

// The button's callback captures nothing and asks for the current engine when pressed, so it keeps
// no pointer to this scene.
void BuildTrainSelectionScene(engine::Scene& scene) {
  engine::GameObject* page = scene.CreateObject("TrainSelectionPage");
  layout::Screen(page);
  auto* title = page->AddComponent<engine::Text>();
  title->text = "Train selection";
  layout::Style(title, layout::kTitleFontSize, engine::TextAnchor::UpperCenter);
  // The way to the multiplayer account, at the bottom where a thumb reaches.
  layout::Place(layout::Button(page, "LoadLogin", "Multiplayer",
                               [] { engine::Engine::Current()->LoadScene(std::string("Login")); }),
                layout::Band(-120, 160));
}

}  // namespace fpsclient
