/*
 * Keeps one current orientation and announces it to listeners. Start fires the event once in every
 * mode; after that Update polls the device, in DEVICE mode only, and fires on changes.
 */
#include "fpsclient/menu/orientation_manager.h"

#include "fpsclient/platform/engine/screen.h"

namespace fpsclient {

void OrientationManager::Start() {
  // Outside GAME mode portrait is the starting value.
  currentOrientation =
      orientationMode == Mode::GAME ? setGameOrientation : Orientation::PotraitNormal;
  OnDeviceOrientationChanged->Invoke(currentOrientation);
}

void OrientationManager::Update() {
  if (orientationMode != Mode::DEVICE) return;
  // Taken before the switch, so turning from portrait to flat and back fires nothing.
  lastOrientation = currentOrientation;
  switch (engine::Input::deviceOrientation()) {
    case engine::DeviceOrientation::LandscapeLeft:
      currentOrientation = Orientation::LandscapeLeft;
      break;
    case engine::DeviceOrientation::LandscapeRight:
      currentOrientation = Orientation::LandscapeRight;
      break;
    case engine::DeviceOrientation::Portrait:
      currentOrientation = Orientation::PotraitNormal;
      break;
    case engine::DeviceOrientation::PortraitUpsideDown:
      currentOrientation = Orientation::PotraitUpsideDown;
      break;
    default:  // lying flat or not determined: keep the last upright position
      break;
  }
  if (currentOrientation != lastOrientation) OnDeviceOrientationChanged->Invoke(currentOrientation);
}

}  // namespace fpsclient
