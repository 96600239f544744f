// Scenario files as `fpsclient run` reads them: the steps, and the "given" part (a data folder's
// starting state). Any text reads or is refused with a reason; the steps that read, written as the
// file has them, read back to the same steps. Never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fpsclient/scenario/scenario.h"
#include "scenario_given.h"

namespace fpsclient {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const engine::Result<Scenario> scenario = Scenario::Parse(text)) {
    for (const ScenarioStep& step : scenario->steps) {
      const ScenarioJson written = WrittenStep(step);
      const engine::Result<ScenarioStep> again = ParseStep(written);
      if (!again || WrittenStep(*again) != written) std::abort();
    }
    const engine::Result<ScenarioGiven> given = ScenarioGiven::Parse(scenario->fixtures);
    if (!given && given.error().message.empty()) std::abort();
  } else if (scenario.error().message.empty()) {
    std::abort();
  }
  return 0;
}

}  // namespace fpsclient
