#pragma once
// Vectors, quaternions and colours for transforms and widgets. Angles are degrees; Euler angles
// follow the usual game-engine convention: rotate about z, then x, then y.

namespace fpsclient::engine {

struct Vector2 {
  float x = 0, y = 0;
  bool operator==(const Vector2&) const = default;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vector3&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static Quaternion Euler(float x, float y, float z);
  Vector3 EulerAngles() const;  // each angle in [0, 360)
  Quaternion operator*(const Quaternion& o) const;
};

struct Transform {
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale{1, 1, 1};

  // Rotates about the object's own axes by the given Euler angles.
  void Rotate(float x, float y, float z) {
    localRotation = localRotation * Quaternion::Euler(x, y, z);
  }
  Vector3 eulerAngles() const { return localRotation.EulerAngles(); }
};

struct RectTransform {
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
};

}  // namespace fpsclient::engine
