/*
 * Converts the account record to and from JSON text through the engine's serializer, dropping the
 * reader's error message when a read fails.
 */
#include "fpsclient/account/qn_user_meta_data.h"

#include <utility>

namespace fpsclient {

std::string qn_UserMetaData::ToString() const {
  return engine::json::Write(*this);
}

std::optional<qn_UserMetaData> qn_UserMetaData::FromString(std::string_view text) {
  engine::Result<qn_UserMetaData> read = engine::json::Read<qn_UserMetaData>(text);
  if (!read) return std::nullopt;
  return std::move(*read);
}

}  // namespace fpsclient
