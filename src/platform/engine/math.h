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

// A widget's rectangle against its parent's, in the screen's reference pixels with y going down:
// anchor (0, 0) is the parent's top-left corner, (1, 1) its bottom-right. The anchors' box, grown
// by sizeDelta, is the rectangle's size; the pivot (a point of the rectangle, in its own fractions)
// sits at the anchors' point of the same fractions, moved by anchoredPosition. With both anchors at
// one point sizeDelta is the size; with anchors stretched apart it is what the rectangle adds to
// the anchors' box (0: as wide as the box). rect_layout.h resolves it.
struct RectTransform {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
};

}  // namespace fpsclient::engine
