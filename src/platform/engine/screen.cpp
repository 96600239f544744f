/*
 * Reads and writes the device and screen orientation of the current engine, and turns orientation
 * names into values. The two orientations are separate fields, and setting one leaves the other
 * unchanged.
 */
#include "fpsclient/platform/engine/screen.h"

#include <array>
#include <utility>

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::engine {

namespace {

// Each game is a phone of its own; on a thread with no game, the thread's own.
Engine::Orientations& Phone() {
  // Looked up on each call, so the same function reaches another phone once the current engine
  // changes.
  if (Engine* e = Engine::Current()) return e->orientations();
  thread_local Engine::Orientations threadsOwn;
  return threadsOwn;
}

// The array size must match the rows: a spare one would hold a null name, which the comparison
// below cannot take.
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
    // The match is exact, case included: "FaceUp" is found, "faceup" gives nullopt.
    if (name == n) return v;
  }
  return std::nullopt;
}

DeviceOrientation Input::deviceOrientation() {
  return Phone().device;
}
void Input::SetDeviceOrientation(DeviceOrientation value) {
  Phone().device = value;
}

ScreenOrientation Screen::orientation() {
  return Phone().screen;
}
void Screen::SetOrientation(ScreenOrientation value) {
  Phone().screen = value;
}

}  // namespace fpsclient::engine
