#include "fpsclient/match/qn_audio_fader.h"

#include <algorithm>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

void qn_AudioFader::OnEnable() {
  ASource = gameObject()->GetComponent<engine::AudioSource>();
  if (FadeInOnStart) StartCoroutine(FadeIn());
}

float qn_AudioFader::Limited(float volume) const {
  // A negative target leaves nothing but silence (and no inverted range to clamp to).
  return std::max(0.0f, std::min(volume, TargetVolume));
}

engine::Task qn_AudioFader::FadeIn() {
  if (!ASource) co_return;
  ASource->volume = 0;
  if (Delay > 0) co_await engine::WaitSeconds(Delay);
  if (!ASource) co_return;
  ASource->Play();
  if (!(FadeDutation > 0)) {
    // The end of the fade without the division by a zero or negative length.
    ASource->volume = Limited(FadeInCurve.Evaluate(1));
    co_return;
  }
  float d = 0;
  while (d < 1) {
    d += static_cast<float>(engine::Engine::Current()->deltaTime()) / FadeDutation;
    if (!ASource) co_return;
    ASource->volume = Limited(FadeInCurve.Evaluate(d));
    co_await engine::NextFrame();
  }
}

}  // namespace fpsclient
