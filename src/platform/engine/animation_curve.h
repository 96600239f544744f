#pragma once
// AnimationCurve: a value over time given by keys with tangents, evaluated between two keys as a
// cubic Hermite segment. Before the first key and after the last the curve holds that key's value;
// a curve without keys is 0 everywhere.

#include <vector>

namespace fpsclient::engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving it
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are kept sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // From (timeStart, valueStart) to (timeEnd, valueEnd) with flat ends: the usual ease in and out.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace fpsclient::engine
