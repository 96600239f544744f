/*
 * Checks what a snapshot of the engine's screen reports, as JSON and as indented text. The fixture
 * builds a shown canvas with a form, a list and a hidden panel, plus a second canvas that is
 * disabled; tests then adjust widgets and take a snapshot. Snapshot() produces the JSON tree and
 * SnapshotText() turns that same tree into lines, so the text can only tell what the JSON holds.
 * Nodes are looked up by position, which makes the order of creation in SetUp() part of what the
 * tests rely on.
 */
#include "fpsclient/platform/engine/snapshot.h"

#include <gtest/gtest.h>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/widgets.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::GameObject;

// A small screen: a shown canvas with a form, a hidden panel, and a disabled canvas.
class SnapshotTest : public testing_support::EngineTest {
 protected:
  // Later tests index the form's children in the order added here: 0 is name, 1 is secret, 2 is
  // send. A new child must go after these or the indices shift.
  void SetUp() override {
    GameObject* shown = engine().CreateObject("shownCanvas");
    shown->AddComponent<engine::Canvas>();
    form = shown->AddChild("form");
    name = form->AddChild("name")->AddComponent<engine::InputField>();
    name->text = "Asha";
    secret = form->AddChild("secret")->AddComponent<engine::InputField>();
    secret->contentType = engine::InputField::ContentType::Password;
    // Eight characters but ten bytes in UTF-8, since ä and ö take two bytes each. Masking by bytes
    // would therefore show ten stars instead of eight.
    secret->text = "pässwörd";
    GameObject* send = form->AddChild("send");
    send->AddComponent<engine::Text>()->text = "Send";
    button = send->AddComponent<engine::Button>();
    list = shown->AddChild("list");
    list->rect.sizeDelta = {1080, 630};
    hiddenPanel = shown->AddChild("hiddenPanel");
    // This child is not switched off itself; only its parent hides it.
    hiddenPanel->AddChild("inner")->AddComponent<engine::Text>()->text = "not seen";
    hiddenPanel->SetActive(false);

    GameObject* off = engine().CreateObject("offCanvas");
    offCanvas = off->AddComponent<engine::Canvas>();
    // The object stays active and only its canvas component is off, which is a different way of
    // hiding from the panel's.
    offCanvas->enabled = false;
    offChild = off->AddChild("offChild");
    offChild->AddComponent<engine::Text>()->text = "under a disabled canvas";
  }

  GameObject* form = nullptr;
  GameObject* list = nullptr;
  GameObject* hiddenPanel = nullptr;
  GameObject* offChild = nullptr;
  engine::InputField* name = nullptr;
  engine::InputField* secret = nullptr;
  engine::Button* button = nullptr;
  engine::Canvas* offCanvas = nullptr;
};

TEST_F(SnapshotTest, ADisabledCanvasAndAnInactiveParentHideWhatTheyHold) {
  // Each way of hiding is tried twice, on the object that carries it and on a child beneath it.
  struct Case {
    GameObject* object;
    bool visible;
  } cases[] = {
      {form, true},
      {hiddenPanel, false},
      {hiddenPanel->GetChild(0), false},
      {offCanvas->gameObject(), false},
      {offChild, false},
  };
  for (auto& c : cases)
    EXPECT_EQ(engine::IsVisible(*c.object), c.visible) << c.object->Path();
  // Visibility is worked out at the time of the call, so enabling the canvas shows its child
  // without a frame in between.
  offCanvas->enabled = true;
  EXPECT_TRUE(engine::IsVisible(*offChild));
}

TEST_F(SnapshotTest, TheJsonListsOnlyVisibleObjectsWithTheirWidgetsState) {
  button->interactable = false;
  auto snap = engine::Snapshot(engine());
  auto& objects = snap["scenes"][0]["objects"];
  // Two canvases exist but only the enabled one is listed. The check must stop the test on
  // failure, because the next lines index into the array.
  ASSERT_EQ(objects.size(), 1u) << snap.dump(2);
  auto& canvas = objects[0];
  EXPECT_EQ(canvas["name"], "shownCanvas");
  EXPECT_EQ(canvas["canvas"], true);
  ASSERT_EQ(canvas["children"].size(), 2u) << "the hidden panel is left out: " << snap.dump(2);
  auto& fields = canvas["children"][0]["children"];
  EXPECT_EQ(fields[0]["input"]["text"], "Asha");
  EXPECT_EQ(fields[1]["input"]["text"], "********") << "one star per character, not per byte";
  EXPECT_EQ(fields[1]["input"]["password"], true) << "a front masks what is typed there too";
  // The password member appears only on password fields; a plain field leaves it out and does not
  // say false.
  EXPECT_FALSE(fields[0]["input"].contains("password"));
  EXPECT_EQ(fields[2]["text"], "Send");
  EXPECT_EQ(fields[2]["button"]["interactable"], false);
  // The four numbers are x, y, width and height. The screen is 1080 by 1920, so the list starts at
  // x = (1080 - 1080) / 2 = 0 and y = (1920 - 630) / 2 = 645.
  EXPECT_EQ(canvas["children"][1]["rect"], nlohmann::ordered_json::parse("[0, 645, 1080, 630]"))
      << "the list, 1080 by 630, centred on the portrait screen";
  EXPECT_FALSE(canvas["children"][1].contains("group"));
  // The whole dump is searched, so the password may not slip out through some other member either.
  EXPECT_EQ(snap.dump().find("pässwörd"), std::string::npos);
}

TEST_F(SnapshotTest, TheTextIsIndentedByDepthAndQuotesTexts) {
  // The line break must be written as an escape, or this one text would spread over two lines and
  // spoil the indentation.
  form->AddChild("note")->AddComponent<engine::Text>()->text = "two\nlines";
  button->interactable = false;
  auto* group = list->AddComponent<engine::CanvasGroup>();
  group->alpha = 0.5f;
  group->interactable = false;
  auto* popup = engine().CreateObject("popup")->AddComponent<engine::Canvas>();
  popup->sortingOrder = 30;
  popup->blocksRaycasts = true;
  const auto snapshot = engine::Snapshot(engine());
  // The popup is created third but sits at index 1, because the disabled offCanvas takes no place
  // in the list.
  EXPECT_EQ(snapshot["scenes"][0]["objects"][1]["sortingOrder"], 30) << snapshot.dump(2);
  EXPECT_EQ(snapshot["scenes"][0]["objects"][1]["blocksRaycasts"], true) << snapshot.dump(2);
  const std::string text = engine::SnapshotText(snapshot);
  // Each piece begins and ends with a line break, so it matches only a whole line with its exact
  // indentation. Every level adds two spaces: 2 for a canvas, 4 for form, 6 for name.
  for (const char* line : {"\n  shownCanvas  canvas\n", "\n    form\n",
                           "\n  popup  canvas order 30 (takes the taps below it)\n",
                           "\n      name  input \"Asha\"\n", "\n      secret  input \"********\"\n",
                           "\n      send  text \"Send\"  button (not interactable)\n",
                           "\n      note  text \"two\\nlines\"\n",
                           "\n    list  group alpha 0.5 (not interactable)\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << " in\n" << text;
  }
  EXPECT_EQ(text.find("not seen"), std::string::npos) << text;
  EXPECT_EQ(text.find("offCanvas"), std::string::npos) << text;
}

// A text's look, a field's placeholder and a slider's figures, as a player reads them; the text
// form names only what is not a plain text's.
TEST_F(SnapshotTest, TextsCarryTheirLookAndNumbersReadAsWritten) {
  // The form already holds name, secret and send, so title becomes fields[3] and reload fields[4].
  auto* title = form->AddChild("title")->AddComponent<engine::Text>();
  title->text = "Sign in";
  title->fontSize = 64;
  title->alignment = engine::TextAnchor::MiddleCenter;
  title->color = {1, 1, 1, 1};
  name->placeholder = "Phone number";
  auto* reload = form->AddChild("reload")->AddComponent<engine::Slider>();
  // As a float, 2.1 is really about 2.0999999, and widening it to a double would show those
  // digits. The snapshot must still read 2.1.
  reload->value = 2.1f;
  reload->maxValue = 5;
  const auto snapshot = engine::Snapshot(engine());
  const auto& fields = snapshot["scenes"][0]["objects"][0]["children"][0]["children"];
  // The text on send was never styled, so these are the defaults. Colours are written as hex with
  // alpha last, and ordered_json compares member order too, so color, size and align must come in
  // this order.
  EXPECT_EQ(fields[2]["textStyle"], nlohmann::ordered_json::parse(
                                        R"({"color": "#323232FF", "size": 40,
                                            "align": "MiddleLeft"})"))
      << "a plain text: " << fields[2].dump();
  EXPECT_EQ(fields[3]["textStyle"], nlohmann::ordered_json::parse(
                                        R"({"color": "#FFFFFFFF", "size": 64,
                                            "align": "MiddleCenter"})"));
  EXPECT_EQ(fields[0]["input"]["placeholder"], "Phone number");
  EXPECT_EQ(fields[4]["slider"].dump(), R"({"value":2.1,"min":0.0,"max":5.0})");
  const std::string text = engine::SnapshotText(snapshot);
  // The look is added in brackets only where it differs from a plain text, so send has none while
  // title shows size, alignment and colour.
  for (const char* line : {"\n      send  text \"Send\"  button\n",
                           "\n      title  text \"Sign in\" (size 64, MiddleCenter, #FFFFFFFF)\n",
                           "\n      reload  slider 2.1 of 0..5\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << " in\n" << text;
  }
}

}  // namespace

}  // namespace fpsclient
