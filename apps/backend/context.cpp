#include "backend/context.h"

#include <cstdio>

namespace fpsclient::backend {

void Context::Log(const std::string& line) {
  // Lines from concurrent handlers must not interleave, also inside a caller's own log function.
  std::lock_guard lock(logMutex_);
  if (options.log) {
    options.log(line);
  } else {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

void Context::Mail(const std::string& to, const std::string& text) {
  Log("mail to " + to + ": " + text);
  if (options.onMail) options.onMail(to, text);
}

void Context::OneTimeCode(const std::string& phone, const std::string& code) {
  Log("one-time code for " + phone + ": " + code);
  if (options.onOneTimeCode) options.onOneTimeCode(phone, code);
}

}  // namespace fpsclient::backend
