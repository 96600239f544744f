#include "fpsclient/platform/engine/screen.h"

#include <array>
#include <utility>

#include "fpsclient/platform/engine/game_state.h"

namespace fpsclient::engine {

namespace {

// Each game is a phone of its own. The device starts upright, as a phone is picked up.
struct Orientations {
  DeviceOrientation device = DeviceOrientation::Portrait;
  ScreenOrientation screen = ScreenOrientation::AutoRotation;
};
constinit const PerGame<Orientations> g_phone{};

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
  return g_phone->device;
}
void Input::SetDeviceOrientation(DeviceOrientation value) {
  g_phone->device = value;
}

ScreenOrientation Screen::orientation() {
  return g_phone->screen;
}
void Screen::SetOrientation(ScreenOrientation value) {
  g_phone->screen = value;
}

}  // namespace fpsclient::engine
