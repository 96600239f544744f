/*
 * Checks how a fader raises an audio source's volume along an ease curve, frame by frame, from the
 * moment its object is enabled. A helper builds the sound object, applies a test's settings and
 * enables it; the test then advances frames and compares the source's volume with the curve.
 * Enabling already performs one fade step, so expected curve times run one frame ahead of the
 * frames counted afterwards.
 */
#include "fpsclient/match/qn_audio_fader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using engine::GameObject;

constexpr double kFrame = 1.0 / 60.0;

class AudioFaderTest : public testing_support::EngineTest {
 protected:
  // A sound object built inactive with the fader's settings, then enabled.
  qn_AudioFader* Fader(const std::function<void(qn_AudioFader&)>& set) {
    object = engine().Instantiate(nullptr, "Music", [&](GameObject& o) {
      // The object stays inactive until the settings are in place. Otherwise the fade could begin
      // on enabling with default values, before set has run.
      o.SetActive(false);
      source = o.AddComponent<engine::AudioSource>();
      source->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"theme", 90});
      source->volume = 0.7f;
      set(*o.AddComponent<qn_AudioFader>());
    });
    object->SetActive(true);
    return object->GetComponent<qn_AudioFader>();
  }
  // The volume after each of n frames.
  std::vector<float> Volumes(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      engine::RunFrames(engine(), 1);
      out.push_back(source->volume);
    }
    return out;
  }

  GameObject* object = nullptr;
  engine::AudioSource* source = nullptr;
};

TEST_F(AudioFaderTest, DefaultsRiseAlongTheEaseCurveToFullVolumeInAboutASecond) {
  engine::RunFrames(engine(), 1);  // a frame has passed, so the enable step has a frame's duration
  Fader([](qn_AudioFader&) {});
  EXPECT_TRUE(source->isPlaying);
  // One frame into the fade the curve gives about 3 * (1/60)^2 = 0.0008, hence the narrow range
  // above zero.
  const float first = source->volume;
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 0.01f);
  const std::vector<float> v = Volumes(62);
  for (std::size_t i = 1; i < v.size(); ++i)
    EXPECT_GE(v[i], v[i - 1]) << i;
  // The enable step counts as frame 1 and v[0] as frame 2, so v[28] is frame 30: half a second,
  // where the curve stands at 0.5.
  EXPECT_NEAR(v[28], engine::AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(30 * kFrame), 1e-4);
  EXPECT_LT(v[56], 1.0f);
  EXPECT_FLOAT_EQ(v[61], 1.0f);
}

TEST_F(AudioFaderTest, ATargetBelowOneCapsTheVolumeForTheRestOfTheFade) {
  engine::RunFrames(engine(), 1);
  Fader([](qn_AudioFader& f) { f.TargetVolume = 0.5f; });
  const std::vector<float> v = Volumes(70);
  EXPECT_LT(v[10], 0.5f);
  // At frame 22 the volume is still on the full curve, about 0.30, so the target cuts the curve
  // off and does not scale it. The curve passes 0.5 at frame 30, and v[31] is frame 33.
  EXPECT_NEAR(v[20], engine::AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(22 * kFrame), 1e-4);
  for (std::size_t i = 31; i < v.size(); ++i)
    EXPECT_FLOAT_EQ(v[i], 0.5f) << i;
}

TEST_F(AudioFaderTest, ADelayKeepsTheSourceSilentAndStoppedThenStartsWithOneStepAlready) {
  Fader([](qn_AudioFader& f) { f.Delay = 2; });
  EXPECT_EQ(source->volume, 0);
  // The time limit ends the loop if the source does not start, and the assertion after it then
  // reports that.
  while (!source->isPlaying && engine().time() < 3) {
    EXPECT_EQ(source->volume, 0);
    engine::RunFrames(engine(), 1);
  }
  ASSERT_TRUE(source->isPlaying);
  EXPECT_GE(engine().time(), 2.0);
  EXPECT_LT(engine().time(), 2.0 + 2 * kFrame);
  EXPECT_NEAR(source->volume, engine::AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(kFrame), 1e-6);
  EXPECT_GT(source->volume, 0);
}

TEST_F(AudioFaderTest, WithoutFadeInOnStartEnablingLeavesTheSourceAlone) {
  Fader([](qn_AudioFader& f) { f.FadeInOnStart = false; });
  engine::RunFrames(engine(), 30);
  EXPECT_FLOAT_EQ(source->volume, 0.7f);
  EXPECT_FALSE(source->isPlaying);
}

TEST_F(AudioFaderTest, DisablingStopsTheFadeAndEnablingStartsAgainFromSilence) {
  engine::RunFrames(engine(), 1);
  Fader([](qn_AudioFader&) {});
  engine::RunFrames(engine(), 30);
  object->SetActive(false);
  const float stopped = source->volume;
  engine::RunFrames(engine(), 30);
  EXPECT_EQ(source->volume, stopped);
  object->SetActive(true);
  // A resumed fade would continue from about half volume; a value this low shows that the curve
  // started over.
  EXPECT_LT(source->volume, 0.01f);
}

TEST_F(AudioFaderTest, AFadeOfNoLengthSetsTheEndVolumeAtOnce) {
  // A zero or negative duration skips the curve, and a target of -1 ends at volume 0.
  struct Case {
    float duration, target, volume;
  } cases[] = {{0, 1, 1}, {-2, 0.4f, 0.4f}, {0, -1, 0}};
  for (const Case& c : cases) {
    Fader([&](qn_AudioFader& f) {
      f.FadeDutation = c.duration;
      f.TargetVolume = c.target;
    });
    EXPECT_TRUE(source->isPlaying) << c.duration;
    EXPECT_FLOAT_EQ(source->volume, c.volume) << c.duration << " " << c.target;
    // Later frames must not move the volume away from the end value.
    engine::RunFrames(engine(), 2);
    EXPECT_FLOAT_EQ(source->volume, c.volume) << c.duration << " " << c.target;
  }
}

}  // namespace

}  // namespace fpsclient
