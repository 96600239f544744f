#pragma once
// The digests of the login-server protocol.

#include <string>
#include <string_view>

namespace fpsclient {

// MD5 of the text as 7-bit ASCII (each character outside ASCII, not each byte, becomes "?"), as 32
// upper-case hexadecimal digits.
std::string Md5Sum(std::string_view text);

// The request hash H(x): Md5Sum of x followed directly by the secret key, in lower case. The kit's
// login settings give the form that takes their secret key.
std::string RequestHash(std::string_view x, std::string_view secretKey);

}  // namespace fpsclient
