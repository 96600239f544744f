/*
 * Looks up the owner's name; the static empty string keeps the returned reference valid.
 */
#include "fpsclient/platform/engine/component.h"

#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient::engine {

const std::string& Component::name() const {
  static const std::string none;
  return gameObject_ ? gameObject_->name : none;
}

}  // namespace fpsclient::engine
