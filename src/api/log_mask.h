#pragma once
// Hides secrets in request and response texts before they reach the log: the values of the
// members "apiKey", "password" and "OTP", at any depth, become asterisks. Everything else is kept
// as it was, white space included. Works on any text: JSON is scanned, not parsed, so a body that
// is not valid JSON is masked as far as it goes.

#include <cstddef>
#include <string>
#include <string_view>

#include "fpsclient/platform/engine/log.h"

namespace fpsclient {

std::string MaskSecrets(std::string_view text);

// A request or response text as a log line shows it: masked, and cut after its first 64 KiB (at a
// character boundary) with the full length said, so a huge answer does not become a huge line.
std::string ForLog(std::string_view text);
inline constexpr std::size_t kLoggedTextBytes = engine::kLogTextBytes;  // the log's own rule

}  // namespace fpsclient
