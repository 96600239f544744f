/*
 * Checks whether a tap on a button would reach it, as CheckTap() decides, and what is named as the
 * cause when it would not. The fixture builds canvases at rising orders: 0 for the screen, 5 for
 * the window, 6 for its busy indicator, 20 for the popups and the message, 30 for the loading
 * popup and 60 for the fade. A single table-driven test returns to a baseline before each case,
 * applies the case's change, then compares the stop reason, the blamed object's name and the
 * explanation.
 */
#include "fpsclient/platform/engine/tap_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/engine/widgets.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::GameObject;
using Stop = engine::TapCheck::Stop;

// A raycast filter that a case can make refuse the tap.
class Filter : public engine::Component, public engine::ICanvasRaycastFilter {
 public:
  // True lets the popup take the tap; false makes the tap fall through to whatever lies below.
  bool valid = true;
  bool IsRaycastLocationValid(engine::Vector2, const engine::Camera*) override { return valid; }
};

// A screen with a play button and a window that has a busy indicator of its own, a popup canvas
// above it with a message (ok) and a loading popup (cancel), and a fade over everything.
class TapCheckTest : public testing_support::EngineTest {
 protected:
  // The order of creation counts as well as the sorting orders: message is added before loading,
  // and the cases with equal orders depend on that.
  void SetUp() override {
    GameObject* screenObject = engine().CreateObject("screen");
    screen = Layer(screenObject, 0, false);
    GameObject* panel = screenObject->AddChild("panel");
    play = Button(panel, "play");
    group = panel->AddComponent<engine::CanvasGroup>();
    window = screenObject->AddChild("window");
    Layer(window, 5, false);
    send = Button(window, "send");
    busy = window->AddChild("busy");
    // Order 6 lies above both the window's 5 and the screen's 0, yet the cases expect it to cover
    // send only and to leave play within reach.
    Layer(busy, 6, true);

    GameObject* popups = engine().CreateObject("popupCanvas");
    Layer(popups, 20, false);
    message = popups->AddChild("message");
    // The message shares order 20 with the popup canvas that holds it, but it blocks taps while
    // that canvas does not. An empty popup canvas therefore covers nothing.
    messageCanvas = Layer(message, 20, true);
    ok = Button(message, "ok");
    loading = popups->AddChild("loading");
    loadingCanvas = Layer(loading, 30, true);
    filter = loading->AddComponent<Filter>();
    cancel = Button(loading, "cancel");

    fade = engine().CreateObject("fade");
    // The fade has the highest order and stays shown in each case, but it does not block. Any case
    // that ends in Stop::None also shows that it is ignored.
    Layer(fade, 60, false);
    // Everything was created active, so the popups and the busy indicator still have to be hidden.
    Baseline();
  }

  static engine::Canvas* Layer(GameObject* object, int order, bool blocks) {
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->sortingOrder = order;
    canvas->blocksRaycasts = blocks;
    return canvas;
  }
  static engine::Button* Button(GameObject* parent, const char* name) {
    return parent->AddChild(name)->AddComponent<engine::Button>();
  }

  // Nothing covers the screen: the popups and the busy indicator are hidden.
  void Baseline() {
    // This undoes each change the cases make, apart from hiding play itself, which the test loop
    // reverts. A case that alters anything else needs a line here, or its change would leak into
    // the cases after it.
    screen->enabled = true;
    play->gameObject()->parent()->SetActive(true);
    play->interactable = true;
    group->interactable = true;
    busy->SetActive(false);
    message->SetActive(false);
    messageCanvas->sortingOrder = 20;
    loading->SetActive(false);
    loadingCanvas->sortingOrder = 30;
    loadingCanvas->blocksRaycasts = true;
    filter->valid = true;
    fade->SetActive(true);
  }

  engine::Canvas* screen = nullptr;
  engine::Canvas* messageCanvas = nullptr;
  engine::Canvas* loadingCanvas = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::Button* play = nullptr;
  engine::Button* send = nullptr;
  engine::Button* ok = nullptr;
  engine::Button* cancel = nullptr;
  GameObject* window = nullptr;
  GameObject* busy = nullptr;
  GameObject* message = nullptr;
  GameObject* loading = nullptr;
  GameObject* fade = nullptr;
  Filter* filter = nullptr;
};

TEST_F(TapCheckTest, ATapReachesOnlyWhatAFingerCouldTouch) {
  // An empty name together with a stop means that the tapped button itself is the cause and no
  // other object is to blame.
  struct Case {
    const char* what;
    std::function<void()> change;
    engine::Button* tapped;
    Stop stop;
    const char* by;
    const char* why;
  } cases[] = {
      {"nothing shown over the screen", [] {}, play, Stop::None, "", ""},
      {"under a shown popup of a higher order", [&] { loading->SetActive(true); }, play,
       Stop::Covered, "loading", "covered by \"loading\""},
      {"the popup hidden", [&] { loading->SetActive(false); }, play, Stop::None, "", ""},
      {"a shown popup of a lower order",
       [&] {
         // At -1 the popup falls below the screen's 0, so it covers nothing even though it is
         // shown and still blocks.
         loading->SetActive(true);
         loadingCanvas->sortingOrder = -1;
       },
       play, Stop::None, "", ""},
      {"a shown overlay that does not block",
       [&] {
         // The order stays at 30, above the screen, so the blocking flag alone makes the
         // difference.
         loading->SetActive(true);
         loadingCanvas->blocksRaycasts = false;
       },
       play, Stop::None, "", ""},
      {"a popup whose raycast filter lets the tap through",
       [&] {
         // The canvas still blocks and lies on top, but its filter rejects the location, so it
         // does not count as hit.
         loading->SetActive(true);
         filter->valid = false;
       },
       play, Stop::None, "", ""},
      {"two popups shown: the topmost is named",
       [&] {
         // Orders 20 and 30 both lie above play. The one to report is the highest, not the first
         // found in the hierarchy.
         message->SetActive(true);
         loading->SetActive(true);
       },
       play, Stop::Covered, "loading", "covered by \"loading\""},
      {"a popup's own button", [&] { message->SetActive(true); }, ok, Stop::None, "", ""},
      {"a popup's button under the loading popup",
       [&] {
         // The ok button sits at order 20 and has loading over it at 30, so being on a popup does
         // not exempt a button from the check.
         message->SetActive(true);
         loading->SetActive(true);
       },
       ok, Stop::Covered, "loading", "covered by \"loading\""},
      {"the same order: the later in the hierarchy is drawn over the earlier",
       [&] {
         // Both popups now have order 20, so the hierarchy decides, and loading was added after
         // message.
         message->SetActive(true);
         loading->SetActive(true);
         loadingCanvas->sortingOrder = 20;
       },
       ok, Stop::Covered, "loading", "covered by \"loading\""},
      {"the same order: the earlier in the hierarchy covers nothing of the later",
       [&] {
         // The tie is now at 30 and seen from the other side: message comes earlier, so it is
         // drawn below loading and cannot cover cancel.
         message->SetActive(true);
         messageCanvas->sortingOrder = 30;
         loading->SetActive(true);
       },
       cancel, Stop::None, "", ""},
      {"a window's busy indicator covers the window", [&] { busy->SetActive(true); }, send,
       Stop::Covered, "busy", "covered by \"busy\""},
      {"a window's busy indicator leaves the screen around it", [&] { busy->SetActive(true); },
       play, Stop::None, "", ""},
      {"inactive parent", [&] { play->gameObject()->parent()->SetActive(false); }, play,
       Stop::Inactive, "panel", "\"panel\" is inactive"},
      {"disabled canvas", [&] { screen->enabled = false; }, play, Stop::DisabledCanvas, "screen",
       "\"screen\" is disabled"},
      {"a button that is not interactable", [&] { play->interactable = false; }, play,
       Stop::NotInteractable, "", "not interactable"},
      {"a canvas group that is not interactable", [&] { group->interactable = false; }, play,
       Stop::NotInteractable, "panel", "\"panel\" is not interactable"},
      {"hidden and covered: hidden is told first",
       [&] {
         // Two reasons hold at once here, and Inactive must be reported ahead of Covered.
         play->gameObject()->SetActive(false);
         loading->SetActive(true);
       },
       play, Stop::Inactive, "", "inactive"},
  };
  for (auto& c : cases) {
    // The order matters: reset first, then apply the change, so that a case depends only on its
    // own change and not on its place in the table.
    Baseline();
    play->gameObject()->SetActive(true);
    c.change();
    // No frame runs between the change and the check, so CheckTap() must go by the current state
    // of the objects.
    const engine::TapCheck tap = engine::CheckTap(*c.tapped->gameObject());
    EXPECT_EQ(tap.stop, c.stop) << c.what << ": " << tap.Why();
    EXPECT_EQ(tap.by, c.by) << c.what;
    EXPECT_EQ(tap.Why(), c.why) << c.what;
    EXPECT_EQ(tap.reaches(), c.stop == Stop::None) << c.what;
  }
}

}  // namespace

}  // namespace fpsclient
