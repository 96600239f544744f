// The bodies the page of `fpsclient view` posts for the player's actions: /tap {"object"},
// /type {"object", "text"}, /orientation {"name"}. The server reads a body with the JSON parse
// below, takes only an object of the action's text members, and hands it to the scenario's step
// reader as that step. Any body is refused or becomes a step; never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

namespace {

// The body as the action's step: {"tap": object}, {"type": {object: text}}, {"orientation": name}.
void Action(const ScenarioJson& body, std::initializer_list<const char*> members,
            const char* kind) {
  for (const char* member : members) {
    if (!body.contains(member) || !body[member].is_string()) return;
  }
  if (body.size() != members.size()) return;
  ScenarioJson step;
  if (std::string_view(kind) == "type") {
    step = ScenarioJson{{kind, {{body["object"].get<std::string>(), body["text"]}}}};
  } else {
    step = ScenarioJson{{kind, body[*members.begin()]}};
  }
  const engine::Result<ScenarioStep> read = ParseStep(step);
  if (!read && read.error().message.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::Result<ScenarioJson> parsed = engine::json::Parse<ScenarioJson>(text);
  if (!parsed || !parsed->is_object()) return 0;
  const ScenarioJson& body = *parsed;
  Action(body, {"object"}, "tap");
  Action(body, {"object", "text"}, "type");
  Action(body, {"name"}, "orientation");
  return 0;
}

}  // namespace fpsclient
