// The game's scenes as a phone shows them: each screen, and each window or panel a player can
// open on it, keeps what it draws inside the screen, its controls clear of each other, and its
// fields saying what to type.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/rect_layout.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/snapshot.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/scenes.h"
#include "support/engine_fixture.h"

namespace fpsclient {
namespace {

using Json = nlohmann::ordered_json;

// One widget of the snapshot, flattened out of the tree. The path is the names from the root
// joined by slashes, and the layer is the path of the nearest canvas at or above it, or the root's
// name if there is none.
struct Drawn {
  std::string path, layer;
  engine::Rect rect;
  bool control;  // a button, a field or a toggle
};

// The snapshot writes a rect as x, y, width, height. The const [] does not check for a missing
// key, so call this only on nodes that have a rect.
engine::Rect RectOf(const Json& node) {
  const Json& r = node["rect"];
  return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

// A node with none of these is a plain container: its children are still visited, but its own rect
// is not judged.
bool HasWidget(const Json& node) {
  for (const char* kind : {"text", "input", "button", "toggle", "image", "slider"}) {
    if (node.contains(kind)) return true;
  }
  return false;
}

// What the snapshot draws, each with the canvas it is drawn on; what a scrolling area holds is
// left out, as it may reach past the screen.
void Collect(const Json& node, const std::string& path, std::string layer,
             std::vector<Drawn>& out) {
  // The layer is passed by value, so a nested canvas changes it for this node and those below it,
  // not for its siblings.
  if (node.contains("canvas")) layer = path;
  if (HasWidget(node)) {
    // Sliders, texts and images must fit the screen but do not count as controls, so they may
    // overlap others.
    out.push_back({path, layer, RectOf(node),
                   node.contains("button") || node.contains("input") || node.contains("toggle")});
  }
  // The masked node itself was added above and must still fit; only what lies beneath it is
  // skipped.
  if (node.contains("mask")) return;
  for (const Json& child : node.value("children", Json::array()))
    Collect(child, path + "/" + child.value("name", ""), layer, out);
}

// Allows half a unit for rounding: on a screen 1080 wide, a right edge at 1080.4 passes and one at
// 1080.6 does not. The width and height serve as the far edges, so the screen has to start at 0,
// 0.
bool Inside(const engine::Rect& r, const engine::Rect& screen) {
  constexpr float e = 0.5f;
  return r.x >= screen.x - e && r.y >= screen.y - e && r.x + r.width <= screen.width + e &&
         r.y + r.height <= screen.height + e;
}

// True only when nothing of the rect is on the screen; touching an edge still counts as outside,
// so x = 1080 on a width of 1080 does. A rect partly in view is neither Outside nor Inside.
bool Outside(const engine::Rect& r, const engine::Rect& screen) {
  return r.x >= screen.width || r.y >= screen.height || r.x + r.width <= 0 || r.y + r.height <= 0;
}

// The sides of the shared area come out negative when the rects are apart. Both must exceed half a
// unit, so a button ending at 100 and another starting at 99.6 do not overlap.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}

std::string Text(const engine::Rect& r) {
  return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
         ", " + std::to_string(r.height) + "]";
}

// Tests bring a screen into a state with Load, Show and Enable, then call Check. The state carries
// over from one Check to the next, so whatever is opened stays open until it is hidden. A failed
// ASSERT in a helper leaves that helper only, and the test goes on.
class ScreensTest : public testing_support::EngineTest {
 protected:
  void Load(const std::string& scene) {
    engine().SetBuildList(GameScenes());
    ASSERT_TRUE(engine().LoadScene(scene));
    // The old scene is replaced at the end of the first frame and the new one starts in the
    // second, so the third runs with it already started.
    engine::RunFrames(engine(), 3);
  }
  void Show(const std::string& path, bool shown = true) {
    engine::GameObject* o = engine().Find(path);
    ASSERT_NE(o, nullptr) << path;
    o->SetActive(shown);
  }
  // Switches the canvas component and leaves the object active. The path must name an object that
  // has a canvas, as this is not checked.
  void Enable(const std::string& path, bool enabled) {
    engine::GameObject* o = engine().Find(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<engine::Canvas>()->enabled = enabled;
  }

  // The screen as it is now, checked as a player would look at it.
  void Check(const std::string& what) {
    SCOPED_TRACE(what);
    const Json snapshot = engine::Snapshot(engine());
    // References into the snapshot, which has to outlive them; only the first scene is looked at.
    const Json& scene = snapshot["scenes"][0];
    const engine::Rect screen{0, 0, scene["screen"][0].get<float>(),
                              scene["screen"][1].get<float>()};
    std::vector<Drawn> drawn;
    for (const Json& root : scene["objects"])
      Collect(root, root.value("name", ""), root.value("name", ""), drawn);
    // Without this, a screen that draws nothing would pass every check below.
    ASSERT_FALSE(drawn.empty()) << snapshot.dump(2);
    for (const Drawn& d : drawn) {
      // Only the support window waits out of the frame, slid away until it is opened.
      const bool away = d.path.find("/WindowTransform") != std::string::npos;
      // Skipped only while it is wholly off the screen, so a window stuck halfway in still fails.
      if (away && Outside(d.rect, screen)) continue;
      EXPECT_TRUE(Inside(d.rect, screen)) << d.path << " at " << Text(d.rect);
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      // Starting at i + 1 takes each pair once and never compares a widget with itself.
      for (std::size_t j = i + 1; j < drawn.size(); ++j) {
        const Drawn &a = drawn[i], &b = drawn[j];
        // A canvas may cover another one, so controls are compared only with those on the same
        // canvas.
        if (!a.control || !b.control || a.layer != b.layer) continue;
        EXPECT_FALSE(Overlap(a.rect, b.rect))
            << a.path << " " << Text(a.rect) << " and " << b.path << " " << Text(b.rect);
      }
    }
    // Unlike Collect, this also goes into masked areas, so fields in scrolling lists are checked
    // as well.
    CheckFields(scene["objects"]);
  }

  // Every field shown says what to type, in words rather than its widget's name.
  void CheckFields(const Json& nodes) {
    for (const Json& node : nodes) {
      if (auto it = node.find("input"); it != node.end()) {
        // A field without a placeholder reads as empty here and fails the next check.
        const std::string placeholder = it->value("placeholder", "");
        EXPECT_FALSE(placeholder.empty()) << node["name"];
        EXPECT_NE(placeholder, node["name"].get<std::string>());
      }
      CheckFields(node.value("children", Json::array()));
    }
  }
};

// Popups are opened one at a time over the registration panel, which stays shown, and each is
// hidden before the next so that their controls are not checked against each other.
TEST_F(ScreensTest, TheMainMenusPanelsAndPopupsFitTheScreen) {
  Load("MainMenu");
  Check("the login panel");
  Show("loginPanel", false);
  Show("registerPanel");
  Check("the registration panel");
  Show("verifyOTPPanel");
  Check("the code's popup over it");
  Show("verifyOTPPanel", false);
  Show("forgotPasswordPopup");
  Check("the reset popup");
  Show("forgotPasswordPopup", false);
  Show("loginErrorPopup");
  Check("a message");
  Show("loginErrorPopup", false);
  Show("newVersionPopup");
  Check("the new version");
  Show("newVersionPopup", false);
  Enable("loginCanvas", false);
  Enable("userProfileCanvas", true);
  Check("the profile with its match list and withdrawal form");
}

TEST_F(ScreensTest, TheLoginScreensEightPanelsAndItsWindowsFitTheScreen) {
  Load("Login");
  Check("signing in");
  // Panel0 is the one checked as "signing in". Each round hides the panel before and shows the
  // next, up to Panel7, which stays shown for the checks after the loop.
  for (int i = 1; i < 8; ++i) {
    Show("Panels/Panel" + std::to_string(i - 1), false);
    Show("Panels/Panel" + std::to_string(i));
    Check("panel " + std::to_string(i));
  }
  Show("TermsAndConditions");
  Check("the terms");
  Show("TermsAndConditions", false);
  // The support window slides in and is then inside the screen like the rest.
  engine::GameObject* window = engine().Find("WindowTransform");
  ASSERT_NE(window, nullptr);
  EXPECT_GE(engine::ResolvedRect(*window).x, engine::kPortraitScreen.x) << "away until opened";
  // Runs the button's handler directly, without a tap at its position.
  engine().Find("Show")->GetComponent<engine::Button>()->onClick.Invoke();
  engine::RunSeconds(engine(), 0.5);
  // At rest the window fills the width and reaches from y 160 to 160 + 1760 = 1920. Being on the
  // screen, it is no longer skipped by Check and has to fit.
  EXPECT_EQ(engine::ResolvedRect(*window), (engine::Rect{0, 160, 1080, 1760}));
  Show("LoginBlock", false);
  Check("the support window open for a signed-in player");
}

TEST_F(ScreensTest, TheLobbysWindowsOpenUnderItsBarAndFitTheScreen) {
  Load("Lobby");
  Check("the lobby");
  const engine::Rect bar = engine::ResolvedRect(*engine().Find("ProfileBar"));
  for (const char* window :
       {"armoryWindow", "shopWindow", "ProfileWindow", "RankingWindow/Window"}) {
    Show(window);
    // y grows downwards, so a window starting at or below the bar's y plus its height leaves the
    // bar uncovered.
    EXPECT_GE(engine::ResolvedRect(*engine().Find(window)).y, bar.y + bar.height)
        << window << " leaves the profile bar in sight";
    Check(window);
    Show(window, false);
  }
  Show("armoryWindow");
  for (int tab = 0; tab < 3; ++tab) {
    const std::string name = "WeaponTypeSelector(" + std::to_string(tab) + ")";
    engine().Find(name)->GetComponent<engine::Button>()->onClick.Invoke();
    // Gives the click a frame to take effect before the tab is checked.
    engine::RunFrames(engine(), 1);
    Check("the armory's tab " + std::to_string(tab));
  }
  Show("notEnoughCoins");
  Check("not enough coins");
  Show("armoryWindow", false);
  Show("ProfileWindow");
  // Opened while the profile is still shown, so the two are checked side by side; the settings
  // then take its place.
  Show("ChangeNameWindow");
  Check("changing the nick name beside the profile");
  Show("ChangeNameWindow", false);
  Show("SettingsWindow");
  Check("the settings beside the profile");
}

TEST_F(ScreensTest, TheMatchIsLaidOutSidewaysAndTheOtherScreensFit) {
  Load("Match");
  const Json snapshot = engine::Snapshot(engine());
  // Wider than tall, where the login screen's window above fills a width of 1080.
  EXPECT_EQ(snapshot["scenes"][0]["screen"], Json::parse("[1920, 1080]"));
  Check("the match");
  Show("KillCam");
  Check("the kill camera");
  for (const char* scene : {"TutorialMode", "TrainSelectionPage", "AdminPanel"}) {
    Load(scene);
    Check(scene);
  }
}

}  // namespace
}  // namespace fpsclient
