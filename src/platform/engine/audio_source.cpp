/*
 * Records sounds played at a point, with the engine's time, in a list obtained through PerRun, and
 * logs them. Played gives the same list to the writer and the reader; both handle a null result.
 */
#include "fpsclient/platform/engine/audio_source.h"

#include <cstdio>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/per_run.h"

namespace fpsclient::engine {
namespace {

std::vector<PlayedClip>* Played() {
  static PerRun<std::vector<PlayedClip>> played;
  return played.Get([] { return std::make_unique<std::vector<PlayedClip>>(); });
}

std::string Point(Vector3 p) {
  char out[96];
  std::snprintf(out, sizeof out, "(%g, %g, %g)", p.x, p.y, p.z);
  return out;
}

}  // namespace

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position,
                                  float volume) {
  std::vector<PlayedClip>* played = Played();
  // Leaving here without a list also keeps Engine::Current() from being dereferenced below.
  if (!clip || !played) return;
  played->push_back({clip->name, position, volume, Engine::Current()->time()});
  Debug::Log("Sound " + clip->name + " played at " + Point(position));
}

const std::vector<PlayedClip>& PlayedClips() {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<PlayedClip> none;
  const std::vector<PlayedClip>* played = Played();
  return played ? *played : none;
}

}  // namespace fpsclient::engine
