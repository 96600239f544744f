/*
 * Exercises the object tree of the engine: moving objects between parents, the enabling and
 * disabling that follows, trigger contacts and the record of played clips. A counting behaviour
 * notes each callback it gets, so the tests can tell what reached it as well as what the calls
 * returned. The fixture supplies the engine, which the last test restarts to show that the clip
 * record is emptied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpsclient/platform/engine/audio_source.h"
#include "fpsclient/platform/engine/collider.h"
#include "fpsclient/platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::GameObject;

class Counter : public engine::Behaviour {
 public:
  int enables = 0, disables = 0;
  std::vector<std::string> contacts;
  void OnTriggerEnter(engine::Collider& other) override {
    contacts.push_back(other.gameObject()->name);
  }

 protected:
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

class HierarchyTest : public testing_support::EngineTest {};

TEST_F(HierarchyTest, ReparentingMovesTheObjectWithItsChildrenAndFollowsActivity) {
  GameObject* shown = engine().CreateObject("shown");
  GameObject* parked = engine().CreateObject("parked");
  parked->SetActive(false);
  GameObject* decal = shown->AddChild("decal");
  GameObject* inner = decal->AddChild("inner");
  auto* counter = inner->AddComponent<Counter>();

  ASSERT_TRUE(decal->SetParent(parked));
  EXPECT_EQ(decal->parent(), parked);
  EXPECT_EQ(shown->childCount(), 0u);
  EXPECT_EQ(engine().Find("parked/decal/inner"), inner);
  // The counter's object was never switched off itself; a parked ancestor two levels up is enough
  // to disable it.
  EXPECT_EQ(counter->disables, 1);

  ASSERT_TRUE(decal->SetParent(nullptr));
  EXPECT_EQ(engine().Find("decal"), decal);
  // The first enable came when the component was added under an active parent, the second when
  // decal left the parked one.
  EXPECT_EQ(counter->enables, 2);
  // The roots are shown, parked and now decal.
  EXPECT_EQ(engine().activeScene()->roots().size(), 3u);
}

TEST_F(HierarchyTest, AnObjectCannotBecomeItsOwnDescendant) {
  GameObject* a = engine().CreateObject("a");
  GameObject* b = a->AddChild("b");
  EXPECT_FALSE(a->SetParent(b));
  EXPECT_FALSE(a->SetParent(a));
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(HierarchyTest, TriggerContactsReachEnabledBehavioursOfAnActiveTriggerOnly) {
  GameObject* volume = engine().CreateObject("volume");
  auto* collider = volume->AddComponent<engine::Collider>();
  auto* counter = volume->AddComponent<Counter>();
  GameObject* ball = engine().CreateObject("ball");
  auto* ballCollider = ball->AddComponent<engine::Collider>();

  EXPECT_FALSE(engine::EnterTrigger(*volume, *ballCollider));  // a solid collider, no trigger
  collider->isTrigger = true;
  EXPECT_TRUE(engine::EnterTrigger(*volume, *ballCollider));
  counter->SetEnabled(false);
  // The result tells whether the volume is an active trigger, not whether a behaviour heard the
  // contact, so it stays true while the counter is disabled.
  EXPECT_TRUE(engine::EnterTrigger(*volume, *ballCollider));
  counter->SetEnabled(true);
  volume->SetActive(false);
  EXPECT_FALSE(engine::EnterTrigger(*volume, *ballCollider));
  // Of the four calls, only the second met an active trigger with an enabled counter.
  EXPECT_EQ(counter->contacts, std::vector<std::string>{"ball"});
}

TEST_F(HierarchyTest, ClipsPlayedAtAPointAreRecordedForTheRunOnly) {
  auto clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"boom", 1});
  engine::AudioSource::PlayClipAtPoint(clip, {1, 2, 3}, 0.5f);
  // A null clip is accepted and leaves no record, so the count stays at 1.
  engine::AudioSource::PlayClipAtPoint(nullptr, {0, 0, 0});
  ASSERT_EQ(engine::PlayedClips().size(), 1u);
  EXPECT_EQ(engine::PlayedClips()[0].volume, 0.5f);
  EXPECT_TRUE(Logged("Sound boom played at (1, 2, 3)"));
  Restart();
  EXPECT_TRUE(engine::PlayedClips().empty());
}

}  // namespace

}  // namespace fpsclient
