#include "fpsclient/platform/engine/screen.h"

#include <array>
#include <utility>

namespace fpsclient::engine {

namespace {

// The device starts upright, as a phone is picked up.
DeviceOrientation g_device = DeviceOrientation::Portrait;
ScreenOrientation g_screen = ScreenOrientation::AutoRotation;

constexpr std::array<std::pair<DeviceOrientation, const char*>, 7> kDeviceNames = {{
    {DeviceOrientation::Unknown, "Unknown"},
    {DeviceOrientation::Portrait, "Portrait"},
    {DeviceOrientation::PortraitUpsideDown, "PortraitUpsideDown"},
    {DeviceOrientation::LandscapeLeft, "LandscapeLeft"},
    {DeviceOrientation::LandscapeRight, "LandscapeRight"},
    {DeviceOrientation::FaceUp, "FaceUp"},
    {DeviceOrientation::FaceDown, "FaceDown"},
}};

}  // namespace

std::optional<DeviceOrientation> DeviceOrientationFromName(std::string_view name) {
  for (auto& [v, n] : kDeviceNames) {
    if (name == n) return v;
  }
  return std::nullopt;
}

DeviceOrientation Input::deviceOrientation() {
  return g_device;
}
void Input::SetDeviceOrientation(DeviceOrientation value) {
  g_device = value;
}

ScreenOrientation Screen::orientation() {
  return g_screen;
}
void Screen::SetOrientation(ScreenOrientation value) {
  g_screen = value;
}

}  // namespace fpsclient::engine
