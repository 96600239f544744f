#pragma once
// A screen of the game driven as a player drives it, its objects addressed by name: type into its
// fields, press its buttons, run until idle, read what it shows. The login and main-menu fixtures
// build on it.

#include <gtest/gtest.h>

#include <string>

#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/widgets.h"
#include "support/engine_fixture.h"

namespace fpsclient::testing_support {

class ScreenTest : public EngineTest {
 protected:
  void Idle() { ASSERT_TRUE(engine::RunUntilIdle(engine())); }

  // The object at the path; a failure of the test when there is none.
  engine::GameObject* Object(const std::string& path) {
    engine::GameObject* o = engine().Find(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    return o;
  }
  bool Shown(const std::string& path) {
    engine::GameObject* o = Object(path);
    return o && o->activeInHierarchy();
  }
  // The text of a text widget or an input field; a comparison that fails says when there is none.
  std::string Text(const std::string& path) {
    engine::GameObject* o = Object(path);
    if (!o) return "<missing>";
    if (auto* field = o->GetComponent<engine::InputField>()) return field->text;
    if (auto* text = o->GetComponent<engine::Text>()) return text->text;
    return "<no text>";
  }
  // Types as a player does: into a shown field, raising its change event.
  void Type(const std::string& path, const std::string& text) {
    engine::GameObject* o = Object(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
    auto* field = o->GetComponent<engine::InputField>();
    ASSERT_NE(field, nullptr) << path << " is not a field";
    field->text = text;
    field->onValueChanged.Invoke(text);
  }
  // Presses a shown button that can be pressed, or flips a shown toggle.
  void Tap(const std::string& path) {
    engine::GameObject* o = Object(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
    if (auto* toggle = o->GetComponent<engine::Toggle>()) {
      toggle->isOn = !toggle->isOn;
      return;
    }
    auto* button = o->GetComponent<engine::Button>();
    ASSERT_TRUE(button && button->interactable) << path << " cannot be pressed";
    button->onClick.Invoke();
  }
};

}  // namespace fpsclient::testing_support
