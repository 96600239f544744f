/*
 * These tests run the menu's small behaviours on objects built by hand, stepping frames themselves
 * so that each effect can be tied to a frame or to a stretch of seconds. The later ones load whole
 * scenes from the game's build list and follow the start-up and tutorial scenes to the main menu.
 * The ads service and the device orientation are static and outlive a test's engine objects, so
 * the base fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fpsclient/menu/ignore_ui_raycast_when_inactive.h"
#include "fpsclient/menu/native_ads_activator.h"
#include "fpsclient/menu/orientation_manager.h"
#include "fpsclient/menu/rotate_icon.h"
#include "fpsclient/platform/ads/ads_service.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/scenes/scenes.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::DeviceOrientation;
using engine::GameObject;

class MenuBehaviourTest : public testing_support::EngineTest {
 protected:
  // The start-up test expects exactly one initialization, so a count left by an earlier test would
  // break it. Portrait is the known position from which the orientation cases begin.
  void SetUp() override {
    ads::AdsService::Reset();
    engine::Input::SetDeviceOrientation(DeviceOrientation::Portrait);
  }
};

// Each frame reads the current angle a and turns by a + 0.01, so the new angle is 2a + 0.01. From
// 0 that gives 0.01, then 0.03. Set to 10 by hand, the icon goes to 20.01, which shows that the
// angle is read afresh from the transform and not kept in a counter.
TEST_F(MenuBehaviourTest, TheIconTurnsByTheAnglesItReadsPlusAHundredthAboutZ) {
  GameObject* icon = engine().CreateObject("icon");
  auto* spinner = icon->AddComponent<RotateIcon>();
  engine().Frame();
  // The test never sets the flag, so a new component must come out of its first frame with it on.
  EXPECT_TRUE(spinner->rotate);
  EXPECT_NEAR(icon->transform.eulerAngles().z, 0.01f, 1e-4);
  EXPECT_NEAR(icon->transform.eulerAngles().x, 0, 1e-4);
  engine().Frame();
  EXPECT_NEAR(icon->transform.eulerAngles().z, 0.03f, 1e-4) << "0.01 read, turned by 0.02";

  icon->transform.localRotation = engine::Quaternion::Euler(0, 0, 10);
  engine().Frame();
  EXPECT_NEAR(icon->transform.eulerAngles().z, 20.01f, 1e-3);
}

// A frame passes with the flag off before the angle is noted. Turning the flag on again must not
// resume the turning, so after three more frames the angle has to be exactly equal, with no
// tolerance.
TEST_F(MenuBehaviourTest, TheIconStopsForGoodOnceRotateTurnsFalse) {
  GameObject* icon = engine().CreateObject("icon");
  auto* spinner = icon->AddComponent<RotateIcon>();
  engine().Frame();
  spinner->rotate = false;
  engine().Frame();
  const float stopped = icon->transform.eulerAngles().z;
  spinner->rotate = true;
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(icon->transform.eulerAngles().z, stopped);
}

TEST_F(MenuBehaviourTest, TheOrientationTrackerAnnouncesOnlyChanges) {
  using Mode = OrientationManager::Mode;
  // The device starts in portrait and one frame runs before the listed positions, so in DEVICE
  // mode PotraitNormal is heard first. FaceUp, FaceDown and Unknown announce nothing:
  // LandscapeLeft, FaceUp, Unknown adds only LandscapeLeft. In GAME mode the game's own
  // orientation is heard once and the device is ignored.
  struct Case {
    const char* what;
    Mode mode;
    // The DEVICE cases set Landscape here, a value that must not appear among what they hear.
    Orientation gameOrientation;
    std::vector<DeviceOrientation> device;  // one frame each
    std::vector<Orientation> heard;
  };
  const std::vector<Case> cases = {
      {"portrait throughout",
       Mode::DEVICE,
       Orientation::Landscape,
       {DeviceOrientation::Portrait, DeviceOrientation::Portrait},
       {Orientation::PotraitNormal}},
      {"landscape left then face up",
       Mode::DEVICE,
       Orientation::Landscape,
       {DeviceOrientation::LandscapeLeft, DeviceOrientation::FaceUp, DeviceOrientation::Unknown},
       {Orientation::PotraitNormal, Orientation::LandscapeLeft}},
      {"every position",
       Mode::DEVICE,
       Orientation::Landscape,
       {DeviceOrientation::LandscapeRight, DeviceOrientation::PortraitUpsideDown,
        DeviceOrientation::FaceDown, DeviceOrientation::Portrait},
       {Orientation::PotraitNormal, Orientation::LandscapeRight, Orientation::PotraitUpsideDown,
        Orientation::PotraitNormal}},
      {"fixed by the game",
       Mode::GAME,
       Orientation::LandscapeRight,
       {DeviceOrientation::LandscapeLeft, DeviceOrientation::Portrait},
       {Orientation::LandscapeRight}},
  };
  for (const Case& c : cases) {
    std::vector<Orientation> heard;
    // The event belongs to the class and not to a tracker, so the listener can be added before the
    // tracker exists and catch its first announcement. It writes to a local vector and must
    // therefore be gone before that vector is.
    engine::Subscription listening = OrientationManager::OnDeviceOrientationChanged->AddListener(
        [&](Orientation o) { heard.push_back(o); });
    // The previous case leaves the device wherever its last frame put it, for example at Unknown,
    // so portrait is set again.
    engine::Input::SetDeviceOrientation(DeviceOrientation::Portrait);
    GameObject* object = engine().CreateObject("OrientationManager");
    auto* tracker = object->AddComponent<OrientationManager>();
    // Mode and orientation are set before the first frame, which is when the first announcement is
    // expected.
    tracker->orientationMode = c.mode;
    tracker->setGameOrientation = c.gameOrientation;
    engine().Frame();
    for (DeviceOrientation d : c.device) {
      engine::Input::SetDeviceOrientation(d);
      engine().Frame();
    }
    listening.Reset();
    // The tracker is removed before the next case adds its own. Two of them listening to the
    // device would announce each change twice.
    engine().Destroy(object);
    engine().Frame();
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

TEST_F(MenuBehaviourTest, TheNativeAdSlotsFollowTheActivator) {
  for (bool createServer : {false, true}) {
    GameObject* root = engine().CreateObject("ads");
    GameObject* holder = root->AddChild("NativeAds");
    // The holder stays inactive while the slots are assigned, so that activating it later enables
    // a component whose references are complete.
    holder->SetActive(false);
    auto* activator = holder->AddComponent<NativeAdsActivator>();
    activator->CreateServer = createServer;
    activator->NativeAds1 = root->AddChild("NativeAds1");
    activator->NativeAds2 = root->AddChild("NativeAds2");
    activator->NativeAds3 = root->AddChild("NativeAds3");
    // The slots hang beside the holder and not under it, so their own flags show what the
    // activator did to them.
    auto shown = [&] {
      return std::vector<bool>{activator->NativeAds1->activeSelf(),
                               activator->NativeAds2->activeSelf(),
                               activator->NativeAds3->activeSelf()};
    };
    holder->SetActive(true);
    // With CreateServer false slots 1 and 2 are shown, with true slot 3 alone.
    EXPECT_EQ(shown(), (std::vector<bool>{!createServer, !createServer, createServer}))
        << "enabled, CreateServer " << createServer;
    holder->SetActive(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}))
        << "disabled, CreateServer " << createServer;
    engine().Destroy(root);
    engine().Frame();
  }
}

// Disabling hides only the slots of the current choice. With CreateServer true that is slot 3, so
// slot 1, switched on by hand, must stay on.
TEST_F(MenuBehaviourTest, DisablingLeavesTheOtherChoicesSlotsAlone) {
  GameObject* root = engine().CreateObject("ads");
  auto* activator = root->AddComponent<NativeAdsActivator>();
  activator->NativeAds1 = root->AddChild("NativeAds1");
  activator->NativeAds3 = root->AddChild("NativeAds3");
  activator->CreateServer = true;
  activator->NativeAds1->SetActive(true);
  activator->SetEnabled(false);
  EXPECT_TRUE(activator->NativeAds1->activeSelf());
  EXPECT_FALSE(activator->NativeAds3->activeSelf());
}

// Only the parent panel is switched off, so the filter must judge by whether its object is active
// in the hierarchy and not by the object's own flag.
TEST_F(MenuBehaviourTest, AnInactiveElementTakesNoHits) {
  GameObject* panel = engine().CreateObject("panel");
  auto* filter = panel->AddChild("button")->AddComponent<IgnoreUiRaycastWhenInactive>();
  EXPECT_TRUE(filter->IsRaycastLocationValid({10, 20}, nullptr));
  panel->SetActive(false);
  EXPECT_FALSE(filter->IsRaycastLocationValid({10, 20}, nullptr));
}

class StartUpTest : public MenuBehaviourTest {
 protected:
  void SetUp() override {
    MenuBehaviourTest::SetUp();
    engine().SetBuildList(GameScenes());
  }
  std::string Scene() { return engine().activeScene()->name(); }
  // Counts the log entries that contain the text, so a message given twice can be told from one
  // given once.
  int Logs(const std::string& text) {
    int n = 0;
    for (auto& e : logs().entries)
      n += e.text.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(StartUpTest, TheStartUpSceneStartsTheAdsAndMovesOnAfterTwoSeconds) {
  engine().LoadScene(0);
  engine().Frame();
  EXPECT_EQ(ads::AdsService::initializeCount(), 1);
  EXPECT_EQ(ads::AdsService::dataProtectionConsent(), true);
  EXPECT_EQ(ads::AdsService::ccpaConsent(), true);
  EXPECT_EQ(Logs("Ads data-protection consent: true"), 1);

  // The steps add up to 1.05 s, 1.85 s and 2.15 s, which places the second consent between the
  // first frame and 1.05 s, and the scene change between 1.85 s and 2.15 s.
  engine::RunSeconds(engine(), 1.05);
  EXPECT_EQ(Logs("Ads data-protection consent: true"), 2) << "Navigation gives it again at 1 s";
  EXPECT_EQ(Scene(), "Start");
  engine::RunSeconds(engine(), 0.8);
  EXPECT_EQ(Scene(), "Start");
  engine::RunSeconds(engine(), 0.3);
  EXPECT_EQ(Scene(), "MainMenu");
  EXPECT_EQ(engine().activeScene()->buildIndex(), 1);
}

TEST_F(StartUpTest, TheTutorialStoresItsCompletionAndReturnsToTheMainMenu) {
  engine().LoadScene(std::string("TutorialMode"));
  engine().Frame();
  EXPECT_FALSE(engine().settings().HasKey("TutorialComplete"));
  engine::RunSeconds(engine(), 3.1);
  engine().Frame();
  // Anything but zero counts as completed, the same reading that the Play button gives to this
  // key.
  EXPECT_NE(engine().settings().GetInt("TutorialComplete"), 0);
  EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(StartUpTest, EveryNamedSceneOfTheGameCanBeLoaded) {
  const std::vector<std::string> names = {
      "Start", "MainMenu",   "TutorialMode", "TrainSelectionPage", "Login", "Lobby",
      "Match", "AdminPanel", "ClanMenu"};
  ASSERT_EQ(engine().buildList().size(), names.size());
  // The order matters as well as the names, because other tests load Start and MainMenu by their
  // indexes 0 and 1.
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(engine().buildList()[i].name, names[i]);
    ASSERT_TRUE(engine().LoadScene(names[i]));
    engine().Frame();
    EXPECT_EQ(Scene(), names[i]);
  }
}

}  // namespace

}  // namespace fpsclient
