#include "platform/engine/component.h"

#include "platform/engine/game_object.h"

namespace engine {

const std::string& Component::name() const {
  static const std::string none;
  return gameObject_ ? gameObject_->name : none;
}

}  // namespace engine
