#pragma once
// Small helpers the kit's forms share.

#include <string_view>

namespace fpsclient::kit {

// Letters and digits of ASCII, "_", "-" and ".": what a login name or nick name may hold.
bool AllowedName(std::string_view name);

}  // namespace fpsclient::kit
