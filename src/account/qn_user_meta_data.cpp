#include "account/qn_user_meta_data.h"

std::string qn_UserMetaData::ToString() const {
  return engine::json::Write(*this);
}

std::optional<qn_UserMetaData> qn_UserMetaData::FromString(std::string_view text) {
  return engine::json::Read<qn_UserMetaData>(text);
}
