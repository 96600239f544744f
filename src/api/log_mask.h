#pragma once
// Hides secrets in request and response texts before they reach the log: the values of the
// members "apiKey", "password" and "OTP", at any depth, become asterisks. Everything else is kept
// as it was, white space included. Works on any text: JSON is scanned, not parsed, so a body that
// is not valid JSON is masked as far as it goes.

#include <string>
#include <string_view>

std::string MaskSecrets(std::string_view text);
