/*
 * Looks a shader colour up without adding an entry for an unknown name.
 */
#include "fpsclient/platform/engine/material.h"

namespace fpsclient::engine {

Color Material::GetColor(const std::string& property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color{} : it->second;
}

}  // namespace fpsclient::engine
