// fpsclient json: reads JSON on standard input with the client's own reader and writes it back
// compact with the client's own writer.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "api/json.h"
#include "commands.h"

int JsonCommand(const Args& args, const CommonOptions&) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: fpsclient json < FILE\n");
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
