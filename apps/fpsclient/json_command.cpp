// fpsclient json: reads JSON on standard input with the client's own reader and writes it back
// compact with the client's own writer (under --json: the text as the envelope's result).

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "commands.h"
#include "fpsclient/api/json.h"

namespace fpsclient {

std::string JsonUsage() {
  return "usage: fpsclient json [--json] < FILE\n"
         "  writes the document back compact; under --json the compact text is the result\n";
}

int JsonCommand(const Args& args, CommonOptions options) {
  FlagReader flags = CommandFlags("json", JsonUsage(), options);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  Output& out = Out(options);
  if (!words->empty()) return out.Usage("unexpected word \"" + words->front() + "\"");
  const std::string text((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
  Json::Result result = Json::Deserialize(text);
  if (!result) return out.Fail("failed", result.error->message);
  const std::string compact = Json::Serialize(result.value);
  out.result = compact;
  out.Print(compact + "\n");
  return 0;
}

}  // namespace fpsclient
