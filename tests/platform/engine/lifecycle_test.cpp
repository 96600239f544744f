#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace {

using engine::Behaviour;
using engine::GameObject;

std::vector<std::string> g_calls;

class Recorder : public Behaviour {
 public:
  std::string tagName = "r";

 protected:
  void Awake() override { g_calls.push_back(tagName + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tagName + ".OnEnable"); }
  void Start() override { g_calls.push_back(tagName + ".Start"); }
  void Update() override { g_calls.push_back(tagName + ".Update"); }
  void OnDisable() override { g_calls.push_back(tagName + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tagName + ".OnDestroy"); }
};

class LifecycleTest : public testing_support::EngineTest {
 protected:
  void SetUp() override { g_calls.clear(); }
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunAtCreationStartBeforeFirstUpdate) {
  GameObject* o = engine().CreateObject("o");
  o->AddComponent<Recorder>();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  engine().RunFrames(2);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update"}));
}

TEST_F(LifecycleTest, InstantiateWakesBehavioursOnlyAfterTheBuildSetTheirReferences) {
  std::string seenAtAwake;
  struct Reader : Behaviour {
    std::string* out;
    std::string value;
    void Awake() override { *out = value; }
  };
  engine().Instantiate(nullptr, "o", [&](GameObject& o) {
    auto* r = o.AddComponent<Reader>();
    r->out = &seenAtAwake;
    r->value = "set by the build";
  });
  EXPECT_EQ(seenAtAwake, "set by the build");
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndReactivatingEnablesThem) {
  GameObject* parent = engine().CreateObject("parent");
  GameObject* child = parent->AddChild("child");
  child->AddComponent<Recorder>();
  g_calls.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
}

TEST_F(LifecycleTest, AnInactiveObjectAwakesOnlyWhenFirstActivated) {
  GameObject* o = engine().Instantiate(nullptr, "o", [](GameObject& o) {
    o.AddComponent<Recorder>();
    o.SetActive(false);
  });
  EXPECT_TRUE(g_calls.empty());
  o->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject* o = engine().CreateObject("o");
  o->AddComponent<Recorder>();
  engine::Ref<Recorder> ref = o->GetComponent<Recorder>();
  engine().Destroy(o);
  EXPECT_TRUE(ref);
  engine().Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(g_calls.back(), "r.OnDestroy");
  EXPECT_EQ(g_calls[g_calls.size() - 2], "r.OnDisable");
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsForGameTime) {
  GameObject* o = engine().CreateObject("o");
  auto life = o->lifeToken();
  engine().Destroy(o, 0.5);
  engine().RunSeconds(0.4);
  EXPECT_FALSE(life.expired());
  engine().RunSeconds(0.2);
  EXPECT_TRUE(life.expired());
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveObjectsUnlessAsked) {
  GameObject* o = engine().CreateObject("o");
  auto* r = o->AddComponent<Recorder>();
  o->SetActive(false);
  EXPECT_EQ(engine().FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(engine().FindObjectOfType<Recorder>(true), r);
}

TEST_F(LifecycleTest, PathsNameChildrenByNameOrPosition) {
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

TEST_F(LifecycleTest, ScenesLoadByNameOrIndexAtTheEndOfTheFrame) {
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

TEST_F(LifecycleTest, BackgroundLoadsReplaceTheSceneAFrameLater) {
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

TEST_F(LifecycleTest, ObjectsKeptAcrossLoadsSurviveSceneReplacement) {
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

}  // namespace
