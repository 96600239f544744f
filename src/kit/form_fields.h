#pragma once
// Small helpers the kit's forms share.

#include <string>
#include <string_view>

#include "platform/engine/widgets.h"

namespace kit {

inline std::string TextOf(const engine::Ref<engine::InputField>& field) {
  return field ? field->text : std::string();
}

// Letters and digits of ASCII, "_", "-" and ".": what a login name or nick name may hold.
bool AllowedName(std::string_view name);

}  // namespace kit
