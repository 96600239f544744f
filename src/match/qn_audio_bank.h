#pragma once
// qn_AudioBank: the settings asset listing the named sound clips of the kit's audio player, which
// looks a clip up by Name.

#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/audio_source.h"

namespace fpsclient {

class qn_AudioBank {
 public:
  struct AudioInfo {
    std::string Name;
    std::shared_ptr<engine::AudioClip> Clip;
    float Volume = 0.9f;
    bool SpacialAudio = false;  // played positioned in the world
    bool Loop = false;
  };

  std::vector<AudioInfo> AudioBank;
};

}  // namespace fpsclient
