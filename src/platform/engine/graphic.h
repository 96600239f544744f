#pragma once
// Graphic: the base of the widgets that are drawn in a colour (texts and images), so a behaviour
// can tint whichever of them its object carries.

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color;
};

}  // namespace engine
