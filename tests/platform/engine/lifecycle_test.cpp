/*
 * Pins down when the engine calls a behaviour's lifecycle methods and when destroyed objects go.
 * Recorder appends its calls to one shared list, which the tests compare with the order they
 * expect, while Ref and LifeWatch show whether an object still exists. Creation and activation
 * take effect inside the call itself, whereas Start, Update and destruction need frames to run, so
 * the tests step the engine before they look for those.
 */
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

// One list for all recorders, so calls on different objects can be compared in order. It outlives
// each test, which is why SetUp empties it.
std::vector<std::string> g_calls;

class Recorder : public Behaviour {
 public:
  // Tests set this after AddComponent returns, by which time Awake and OnEnable have already been
  // recorded as "r"; only later calls carry the new tag.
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
  // out starts unset, so an Awake run inside AddComponent would write through an invalid pointer.
  // Waking has to wait until the build function has filled both members.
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
  // Drops the Awake and OnEnable of creation, so the list below shows that reactivating calls
  // OnEnable again but not Awake.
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
    // Awake is still pending while the build runs, so switching the object off here holds it back
    // until SetActive(true).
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
  // Checked from the end of the list, since the frame may record other calls before the destroy.
  EXPECT_EQ(g_calls.back(), "r.OnDestroy");
  EXPECT_EQ(g_calls[g_calls.size() - 2], "r.OnDisable");
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsForGameTime) {
  GameObject* o = engine().CreateObject("o");
  engine::LifeWatch life = o->lifeToken();
  engine().Destroy(o, 0.5);
  // 0.4 seconds falls short of the 0.5 delay; the next 0.2 makes 0.6 and passes it.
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

// Nothing to do each frame: the engine stops calling it after its first Update.
class Plain : public Behaviour {};
// An Update that comes from the class it derives from.
class InheritsUpdate : public Recorder {};

TEST_F(LifecycleTest, BehavioursWithoutAnUpdateLeaveEveryUpdaterItsFramesInItsOrder) {
  // Updaters between, before and after behaviours that have none, on one object and on others.
  GameObject* first = engine().CreateObject("first");
  first->AddComponent<Plain>();
  first->AddComponent<Recorder>()->tagName = "a";
  first->AddComponent<Plain>();
  GameObject* second = engine().CreateObject("second");
  second->AddComponent<Plain>();
  auto* b = second->AddComponent<Recorder>();
  b->tagName = "b";
  engine().CreateObject("third")->AddComponent<InheritsUpdate>()->tagName = "c";
  engine().CreateObject("fourth")->AddComponent<Plain>();

  // Runs the given number of frames and returns only their Update calls: the list is cleared
  // first, and a Start or OnDestroy in between is filtered out.
  auto updates = [&](int frames) {
    g_calls.clear();
    engine::RunFrames(engine(), frames);
    std::vector<std::string> seen;
    for (auto& call : g_calls)
      if (call.ends_with(".Update")) seen.push_back(call);
    return seen;
  };
  using Calls = std::vector<std::string>;
  EXPECT_EQ(updates(3), (Calls{"a.Update", "b.Update", "c.Update", "a.Update", "b.Update",
                               "c.Update", "a.Update", "b.Update", "c.Update"}));
  b->SetEnabled(false);
  EXPECT_EQ(updates(1), (Calls{"a.Update", "c.Update"}));
  b->SetEnabled(true);
  EXPECT_EQ(updates(1), (Calls{"a.Update", "b.Update", "c.Update"}));
  // Off and on again between two frames must not move b behind c in the update order.
  second->SetActive(false);
  second->SetActive(true);
  EXPECT_EQ(updates(1), (Calls{"a.Update", "b.Update", "c.Update"}));
  // Ones made later, and a plain one's object destroyed, after the plain ones left the list.
  GameObject* late = engine().CreateObject("late");
  late->AddComponent<Plain>();
  late->AddComponent<Recorder>()->tagName = "d";
  // Only queued here, so "a" still updates in the first of the two frames: a, b, c, d, then b, c,
  // d.
  engine().Destroy(first);
  EXPECT_EQ(updates(2), (Calls{"a.Update", "b.Update", "c.Update", "d.Update", "b.Update",
                               "c.Update", "d.Update"}));
}

}  // namespace

}  // namespace fpsclient
