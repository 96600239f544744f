/*
 * Tests a name's characters against a fixed ASCII set, independent of the locale.
 */
#include "fpsclient/kit/form_fields.h"

#include <algorithm>

namespace fpsclient::kit {

// An empty name passes, as all_of is true of an empty range.
bool AllowedName(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

}  // namespace fpsclient::kit
