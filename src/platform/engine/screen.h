#pragma once
// The phone's screen and its sensors, headless: the orientation the screen is locked to, the
// device's physical orientation (what the sensors report; the scenario runner and tests set it),
// and the filter a UI element may offer to the hit test. Each game (engine) is one phone with one
// screen; the calls reach the current engine's.

#include <optional>
#include <string_view>

#include "fpsclient/platform/engine/math.h"

namespace fpsclient::engine {

// How the device is held, as its sensors report it.
enum class DeviceOrientation {
  Unknown,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  FaceUp,
  FaceDown
};

// What the screen shows, when the game locks it.
enum class ScreenOrientation {
  AutoRotation,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight
};

// The names are the enumerators' own ("LandscapeLeft", "FaceUp", ...).
std::optional<DeviceOrientation> DeviceOrientationFromName(std::string_view name);

namespace Input {
DeviceOrientation deviceOrientation();
void SetDeviceOrientation(DeviceOrientation value);
}  // namespace Input

namespace Screen {
ScreenOrientation orientation();
void SetOrientation(ScreenOrientation value);
}  // namespace Screen

// Nothing is drawn headless, so there is no camera; the hit test passes none.
class Camera;

// Implemented by a UI element's behaviour to refuse pointer hits at a screen point.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) = 0;
};

}  // namespace fpsclient::engine
