#pragma once
// Materials and textures, headless: a material names its main texture and keeps its shader's
// colour properties by name. Materials are shared assets (several renderers and settings assets
// hold the same one); a Renderer puts one on an object.

#include <map>
#include <memory>
#include <string>

#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/math.h"

namespace fpsclient::engine {

struct Texture {
  std::string name;
};

class Material {
 public:
  // The colour property the material's colour stands for.
  static constexpr const char* kColorProperty = "_Color";

  explicit Material(std::string materialName = {}) : name(std::move(materialName)) {}

  std::string name;
  std::shared_ptr<Texture> mainTexture;

  // A colour property; white when the material has none of that name.
  Color GetColor(const std::string& property) const;
  void SetColor(const std::string& property, Color value) { colors_[property] = value; }
  Color color() const { return GetColor(kColorProperty); }
  void SetColor(Color value) { SetColor(kColorProperty, value); }

 private:
  std::map<std::string, Color> colors_;
};

class Renderer : public Component {
 public:
  std::shared_ptr<Material> material;
};

}  // namespace fpsclient::engine
