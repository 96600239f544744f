#pragma once
// The account's free-form data, kept on the login server under the key "meta" as the JSON of
// this record: {"rawData":{"WeaponsLoadouts":"...","ClassKit":0}}.

#include <optional>
#include <string>
#include <string_view>

#include "fpsclient/platform/engine/record_json.h"

namespace fpsclient {

class qn_UserMetaData {
 public:
  struct RawData {
    std::string WeaponsLoadouts;
    int ClassKit = 0;
  };

  // The JSON text form, not pretty-printed.
  std::string ToString() const;
  // Reads the text form back; nullopt when it is not a JSON object of this shape or nests too deep
  // (unknown members are ignored, missing ones keep their defaults).
  static std::optional<qn_UserMetaData> FromString(std::string_view text);

  RawData rawData;
};

FPS_RECORD(qn_UserMetaData::RawData, WeaponsLoadouts, ClassKit)
FPS_RECORD(qn_UserMetaData, rawData)

}  // namespace fpsclient