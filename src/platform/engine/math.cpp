#include "fpsclient/platform/engine/math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fpsclient::engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

Quaternion Axis(float angleDeg, int axis) {
  const float h = angleDeg * kDegToRad * 0.5f;
  Quaternion q{0, 0, 0, std::cos(h)};
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(h);
  return q;
}

float Wrap(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Round-off can leave a value a hair below 360 that reads as 360.
  return r >= 360.0f ? 0.0f : r;
}

}  // namespace

Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  return Axis(ey, 1) * Axis(ex, 0) * Axis(ez, 2);
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler() for the order z, x, y (rotation matrix R = Ry * Rx * Rz).
  const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sinX) > 0.9999f) {  // gimbal lock: fold z into y
    ex = std::asin(sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {Wrap(ex * kRadToDeg), Wrap(ey * kRadToDeg), Wrap(ez * kRadToDeg)};
}

}  // namespace fpsclient::engine
