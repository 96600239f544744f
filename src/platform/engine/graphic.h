#pragma once
// Graphic: the base of the widgets that are drawn in a colour (texts and images), so a behaviour
// can tint whichever of them its object carries.

#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/math.h"

namespace fpsclient::engine {

class Graphic : public Component {
 public:
  Color color;
};

}  // namespace fpsclient::engine
