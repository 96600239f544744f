#include <gtest/gtest.h>

#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::Behaviour;
using engine::GameObject;

class Recorder : public Behaviour {};

using SceneManagerTest = testing_support::EngineTest;

TEST_F(SceneManagerTest, FindObjectOfTypeSkipsInactiveObjectsUnlessAsked) {
  GameObject* o = engine().CreateObject("o");
  auto* r = o->AddComponent<Recorder>();
  o->SetActive(false);
  EXPECT_EQ(engine().FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(engine().FindObjectOfType<Recorder>(true), r);
}

TEST_F(SceneManagerTest, PathsNameChildrenByNameOrPosition) {
  GameObject* root = engine().CreateObject("list");
  root->AddChild("a");
  GameObject* b = root->AddChild("b");
  GameObject* text = b->AddChild("label");
  EXPECT_EQ(engine().Find("list/#1/label"), text);
  EXPECT_EQ(engine().Find("list/b/label"), text);
  EXPECT_EQ(engine().Find("label"), text);
  EXPECT_EQ(engine().Find("list/#2"), nullptr);
  EXPECT_EQ(engine().Find("list/#x"), nullptr);
  EXPECT_EQ(text->Path(), "list/b/label");
}

TEST_F(SceneManagerTest, ScenesLoadByNameOrIndexAtTheEndOfTheFrame) {
  engine().SetBuildList({{"First", [](engine::Scene& s) { s.CreateObject("one"); }},
                         {"Second", [](engine::Scene& s) { s.CreateObject("two"); }}});
  ASSERT_TRUE(engine().LoadScene(0));
  EXPECT_EQ(engine().Find("one"), nullptr);
  engine().Frame();
  EXPECT_NE(engine().Find("one"), nullptr);
  ASSERT_TRUE(engine().LoadScene(std::string("Second")));
  engine().Frame();
  EXPECT_EQ(engine().Find("one"), nullptr);
  EXPECT_NE(engine().Find("two"), nullptr);
  EXPECT_EQ(engine().activeScene()->buildIndex(), 1);
  EXPECT_FALSE(engine().LoadScene(std::string("Missing")));
  EXPECT_TRUE(Logged("couldn't be loaded"));
}

TEST_F(SceneManagerTest, BackgroundLoadsReplaceTheSceneAFrameLater) {
  engine().SetBuildList({{"First", [](engine::Scene& s) { s.CreateObject("one"); }},
                         {"Second", [](engine::Scene& s) { s.CreateObject("two"); }}});
  engine().LoadScene(0);
  engine().Frame();
  engine().LoadSceneAsync(1);
  engine().Frame();
  EXPECT_NE(engine().Find("one"), nullptr);
  engine().Frame();
  EXPECT_NE(engine().Find("two"), nullptr);
}

// On the real clock a frame waits until its interval has passed since the last one. The first
// frame has no frame before it, and a frame that replaces the scenes builds the next screen, whose
// opening requests would wait out the interval for nothing: both are due at once. With frames ten
// seconds apart, a frame that waited would show in the game's time.
TEST_F(SceneManagerTest, OnTheRealClockTheFirstFrameAndOneThatReplacesTheScenesAreDueAtOnce) {
  engine::EngineOptions options;
  options.simulatedClock = false;
  options.frameTime = 10;
  Restart(options);
  engine().SetBuildList({{"First", [](engine::Scene& s) { s.CreateObject("one"); }},
                         {"Second", [](engine::Scene& s) { s.CreateObject("two"); }}});
  struct Step {
    const char* what;
    int scene;
    const char* built;
  };
  for (const Step& step : {Step{"the first frame, which loads the first scene", 0, "one"},
                           Step{"a frame after a load asked between frames", 1, "two"}}) {
    ASSERT_TRUE(engine().LoadScene(step.scene)) << step.what;
    engine().WaitForNextFrame();
    engine().Frame();
    EXPECT_NE(engine().Find(step.built), nullptr) << step.what;
    EXPECT_LT(engine().time(), options.frameTime) << step.what << " waited for its turn";
  }

  // Any other frame keeps its distance from the last.
  options.frameTime = 0.05;
  Restart(options);
  engine().WaitForNextFrame();
  engine().Frame();
  engine().WaitForNextFrame();
  engine().Frame();
  EXPECT_GE(engine().deltaTime(), 0.049);
}

TEST_F(SceneManagerTest, ObjectsKeptAcrossLoadsSurviveSceneReplacement) {
  engine().SetBuildList({{"First", [](engine::Scene&) {}}, {"Second", [](engine::Scene&) {}}});
  engine().LoadScene(0);
  engine().Frame();
  GameObject* kept = engine().CreateObject("kept");
  engine::Ref<Recorder> r = kept->AddComponent<Recorder>();
  engine().DontDestroyOnLoad(kept);
  engine().LoadScene(1);
  engine().Frame();
  EXPECT_TRUE(r);
  EXPECT_EQ(engine().FindObjectOfType<Recorder>(), r.get());
}

// A behaviour that closes its popup as it goes, which a scene replacement asks of it while both
// are on their way out: the destroy it asked for must not reach a later scene's object.
TEST_F(SceneManagerTest, ADestroyAskedForByAnObjectLeavingWithItsSceneTouchesNothingAfterwards) {
  struct Closer : Behaviour {
    engine::Ref<GameObject> popup;
    void OnDestroy() override { engine::Engine::Current()->Destroy(popup.get()); }
  };
  engine().SetBuildList({{"First",
                          [](engine::Scene& s) {
                            auto* closer = s.CreateObject("screen")->AddComponent<Closer>();
                            closer->popup = s.CreateObject("popup");
                          }},
                         {"Second", [](engine::Scene& s) { s.CreateObject("two"); }}});
  ASSERT_TRUE(engine().LoadScene(0));
  engine().Frame();
  ASSERT_TRUE(engine().LoadScene(1));
  engine().Frame();
  ASSERT_NE(engine().Find("two"), nullptr);
  engine::RunFrames(engine(), 2);
  EXPECT_NE(engine().Find("two"), nullptr) << "destroyed in place of the popup that went before";
}

}  // namespace

}  // namespace fpsclient
