#pragma once
// Sound, headless: a source plays a clip at a volume, nothing is heard. Playing a clip once at a
// point in the world is recorded (and logged) so that tests and scenarios can see it happen.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/math.h"

namespace fpsclient::engine {

struct AudioClip {
  std::string name;
  float length = 0;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool isPlaying = false;
  // Without a clip there is nothing to play.
  void Play() { isPlaying = clip != nullptr; }
  void Stop() { isPlaying = false; }

  // Plays the clip once at a world position; a missing clip plays nothing.
  static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position,
                              float volume = 1);
};

struct PlayedClip {
  std::string clip;
  Vector3 position;
  float volume = 1;
  double time = 0;  // game time it was played
};

// The clips played at a point during the running engine's run, oldest first.
const std::vector<PlayedClip>& PlayedClips();

}  // namespace fpsclient::engine
