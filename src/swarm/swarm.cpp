#include "fpsclient/swarm/swarm.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "fpsclient/platform/engine/json_text.h"

namespace fpsclient::swarm {

namespace {

// The text with each "{player}" as the index and each "{player:N}" as the index in N digits at
// least, zero-padded; any other brace is left as it stands.
std::string WithPlayer(const std::string& text, std::uint64_t player) {
  static constexpr std::string_view kMark = "{player";
  std::size_t at = text.find(kMark);
  if (at == std::string::npos) return text;
  const std::string index = std::to_string(player);
  std::string out;
  std::size_t from = 0;
  for (; at != std::string::npos; at = text.find(kMark, at + 1)) {
    const std::size_t after = at + kMark.size();
    std::size_t end = std::string::npos;
    std::size_t digits = 0;
    if (after < text.size() && text[after] == '}') {
      end = after + 1;
    } else if (after < text.size() && text[after] == ':') {
      const char* first = text.data() + after + 1;
      const char* last = text.data() + text.size();
      auto [stop, error] = std::from_chars(first, last, digits);
      // Up to 20 digits: more than the index could ever need.
      if (error == std::errc() && stop != first && stop < last && *stop == '}' && digits <= 20) {
        end = static_cast<std::size_t>(stop - text.data()) + 1;
      }
    }
    if (end == std::string::npos) continue;
    out.append(text, from, at - from);
    if (index.size() < digits) out.append(digits - index.size(), '0');
    out += index;
    from = end;
    at = end - 1;
  }
  out.append(text, from, std::string::npos);
  return out;
}

ScenarioJson WithPlayer(const ScenarioJson& value, std::uint64_t player) {
  if (value.is_string()) return WithPlayer(value.get<std::string>(), player);
  if (value.is_array()) {
    ScenarioJson out = ScenarioJson::array();
    for (auto& item : value)
      out.push_back(WithPlayer(item, player));
    return out;
  }
  if (value.is_object()) {
    ScenarioJson out = ScenarioJson::object();
    for (auto& [key, item] : value.items())
      out[WithPlayer(key, player)] = WithPlayer(item, player);
    return out;
  }
  return value;
}

}  // namespace

engine::Result<Scenario> ScenarioForPlayer(const std::string& text, std::uint64_t player) {
  engine::Result<ScenarioJson> doc = engine::json::Parse<ScenarioJson>(text);
  if (!doc) return engine::Error{engine::ErrorCode::Malformed, doc.error().message};
  engine::Result<Scenario> scenario = Scenario::Parse(WithPlayer(*doc, player).dump());
  if (!scenario) return engine::Error{engine::ErrorCode::Malformed, scenario.error().message};
  return scenario;
}

}  // namespace fpsclient::swarm
