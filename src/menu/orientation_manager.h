#pragma once
// OrientationManager: announces the game's orientation to the subscribers of
// OnDeviceOrientationChanged: once at start, and in DEVICE mode whenever the device is turned to
// another landscape or portrait position (lying flat or undetermined changes nothing). It only
// reports; it does not turn the screen.

#include "fpsclient/api/singleton.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

enum class Orientation {
  Landscape,
  LandscapeLeft,
  LandscapeRight,
  Potrait,
  PotraitNormal,
  PotraitUpsideDown
};

class OrientationManager : public Singleton<OrientationManager> {
 public:
  enum class Mode { DEVICE, GAME };

  static inline engine::PerGame<engine::Event<Orientation>> OnDeviceOrientationChanged;  // per game

  Mode orientationMode = Mode::DEVICE;
  Orientation setGameOrientation = Orientation::PotraitNormal;

 protected:
  void Start() override;
  void Update() override;

 private:
  Orientation lastOrientation = Orientation::PotraitNormal;
  Orientation currentOrientation = Orientation::PotraitNormal;
};

}  // namespace fpsclient
