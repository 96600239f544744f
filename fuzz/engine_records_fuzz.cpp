// The engine's JSON records as they are read from outside: every REST answer record (what
// engine::json::Read makes of a body) and the account's free-form data (qn_UserMetaData, field 15
// of a sign-in reply). Any text reads as the record or as none; a record that reads, written and
// read again, writes the same text; one refused says why. Never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fpsclient/account/qn_user_meta_data.h"
#include "fpsclient/api/messages.h"
#include "fpsclient/platform/engine/record_json.h"

namespace fpsclient {

namespace {

template <class Record>
void ReadsOrRefuses(std::string_view text) {
  const auto record = engine::json::Read<Record>(text);
  if (!record) {
    if (record.error().message.empty()) std::abort();
    return;
  }
  const std::string written = engine::json::Write(*record);
  const auto again = engine::json::Read<Record>(written);
  if (!again || engine::json::Write(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadsOrRefuses<LoginResponse>(text);
  ReadsOrRefuses<LogoutResponse>(text);
  ReadsOrRefuses<WithdrawResponse>(text);
  ReadsOrRefuses<ForgotPasswordResponse>(text);
  ReadsOrRefuses<RequestOTPResponse>(text);
  ReadsOrRefuses<VerifyOTPResponse>(text);
  ReadsOrRefuses<GamesPlayedByUserResponseBody>(text);
  ReadsOrRefuses<VersionCheckResponse>(text);
  ReadsOrRefuses<RequestGameSessionResponse>(text);
  ReadsOrRefuses<GameBetActivityResponse>(text);
  ReadsOrRefuses<GamePlayActivityResponse>(text);
  ReadsOrRefuses<RazorPayCapturePaymentResponse>(text);
  ReadsOrRefuses<StoreGameSessionDataResponseBody>(text);
  if (const auto meta = qn_UserMetaData::FromString(text)) {
    const std::string written = meta->ToString();
    const auto again = qn_UserMetaData::FromString(written);
    if (!again || again->ToString() != written) std::abort();
  }
  return 0;
}

}  // namespace fpsclient
