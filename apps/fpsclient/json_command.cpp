// fpsclient json: reads JSON on standard input with the client's own reader and writes it back
// compact with the client's own writer.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "commands.h"
#include "fpsclient/api/json.h"

namespace fpsclient {

namespace {

constexpr const char* kUsage = "usage: fpsclient json < FILE\n";

}  // namespace

int JsonCommand(const Args& args, CommonOptions options) {
  FlagReader flags = CommandFlags("json", kUsage, options);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  if (!words->empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
  Json::Result result = Json::Deserialize(text);
  if (!result) {
    std::fprintf(stderr, "fpsclient json: %s\n", result.error->message.c_str());
    return 1;
  }
  std::printf("%s\n", Json::Serialize(result.value).c_str());
  return 0;
}

}  // namespace fpsclient
