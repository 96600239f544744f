#pragma once
// qn_AudioFader: fades its object's sound source in, each time the object is enabled: silent for
// Delay seconds, then playing, its volume following FadeInCurve over FadeDutation seconds of game
// time, never above TargetVolume. Disabling the object stops the fade where it is; the next enable
// starts again from silence. Main thread only.

#include "fpsclient/platform/engine/animation_curve.h"
#include "fpsclient/platform/engine/audio_source.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/task.h"

namespace fpsclient {

class qn_AudioFader : public engine::Behaviour {
 public:
  float TargetVolume = 1;
  float Delay = 0;
  bool FadeInOnStart = true;
  float FadeDutation = 1;
  engine::AnimationCurve FadeInCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

  // The fade. Its first step comes in the frame the sound starts playing. A FadeDutation of 0 or
  // less sets the end volume at once.
  engine::Task FadeIn();

 protected:
  void OnEnable() override;

 private:
  float Limited(float volume) const;

  engine::Ref<engine::AudioSource> ASource;
};

}  // namespace fpsclient
