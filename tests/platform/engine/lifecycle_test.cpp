#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace fpsclient {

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
  engine::RunFrames(engine(), 2);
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
  engine::LifeWatch life = o->lifeToken();
  engine().Destroy(o, 0.5);
  engine::RunSeconds(engine(), 0.4);
  EXPECT_FALSE(life.expired());
  engine::RunSeconds(engine(), 0.2);
  EXPECT_TRUE(life.expired());
}

TEST_F(LifecycleTest, ARefToAnObjectEmptiesWhenTheObjectOrAParentIsDestroyed) {
  GameObject* parent = engine().CreateObject("parent");
  engine::Ref<GameObject> child = parent->AddChild("child");
  engine::Ref<Recorder> recorder = child->AddComponent<Recorder>();
  engine().Destroy(parent);
  EXPECT_EQ(child.get(), parent->GetChild(0));
  engine().Frame();
  EXPECT_FALSE(child);
  EXPECT_FALSE(recorder);
}

}  // namespace

}  // namespace fpsclient
