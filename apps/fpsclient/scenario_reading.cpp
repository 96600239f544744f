// Scenario files read into typed steps, and steps printed back as the file has them.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform/engine/json_text.h"
#include "scenario.h"

namespace {

using Json = ScenarioJson;
using Why = std::optional<std::string>;  // why a value does not read; nullopt when it does

// Bounds of what a scenario may ask, so a typing slip is an error rather than a run that never
// ends: an hour of game time, at most a million frames.
constexpr int kMaxFrames = 1000000;
constexpr int kMaxSeconds = 3600;

// The endings an expectation's key can have after its last dot, with what each one checks. A kind
// added here also needs a case in the switch of ParseExpectation, or every value for it is
// refused.
constexpr std::pair<const char*, Expectation::Kind> kProperties[] = {
    {"active", Expectation::Kind::Active},
    {"interactable", Expectation::Kind::Interactable},
    {"children", Expectation::Kind::Children},
    {"height", Expectation::Kind::Height},
    {"volume", Expectation::Kind::Volume},
    {"playing", Expectation::Kind::Playing},
    {"texture", Expectation::Kind::Texture},
    {"color", Expectation::Kind::Color},
    {"parent", Expectation::Kind::Parent},
    {"alpha", Expectation::Kind::Alpha},
    {"x", Expectation::Kind::X},
};

// Goes by how the number is stored, not by its value: 3 passes, but 3.0 is stored as a
// floating-point number and does not.
bool IsWholeNumber(const Json& v) {
  return v.is_number_integer() || v.is_number_unsigned();
}

bool FitsInt(const Json& v) {
  // Unsigned values are compared as unsigned. Read as a signed 64-bit number, 18446744073709551615
  // would turn into -1 and pass the range check below.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= INT32_MAX;
  return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
         v.get<std::int64_t>() <= INT32_MAX;
}

template <class Step>
std::string Takes(const std::string& what) {
  // Every message about a step's value begins with the step's quoted name, taken from its type, so
  // it matches the name the file uses.
  return "\"" + std::string(Step::kName) + "\" " + what;
}

std::optional<Expectation> ParseExpectation(const std::string& key, const Json& value,
                                            std::string* error) {
  // These whole keys are taken before the search for a dot, as they name no object. Further down
  // they would be read as objects whose text is expected.
  if (key == "coins" || key == "loadout") return ParseStoreExpectation(key, value, error);
  if (key == "log" || key == "nolog") {
    // A single text is wrapped into a list only for this check; the expectation keeps the value as
    // the file has it, so it is printed back in the same form.
    const Json texts = value.is_array() ? value : Json::array({value});
    for (auto& t : texts) {
      if (!t.is_string()) {
        *error = "\"" + key + "\" takes a text or a list of texts";
        return std::nullopt;
      }
    }
    return Expectation{key == "log" ? Expectation::Kind::Log : Expectation::Kind::NoLog, key, "",
                       value};
  }
  // Starts as a check of the text of an object named by the whole key, and stays so unless the
  // part after the last dot is a known property.
  Expectation e{Expectation::Kind::Text, key, key, value};
  if (const auto dot = key.rfind('.'); dot != std::string::npos) {
    for (auto& [name, kind] : kProperties) {
      // The ending must match in full. "Menu.Panel.active" gives the object "Menu.Panel" and the
      // kind Active, while "Menu.Panel" has no known ending and remains one object name whose text
      // is checked.
      if (key.compare(dot + 1, std::string::npos, name) == 0) {
        e.kind = kind;
        e.object = key.substr(0, dot);
      }
    }
  }
  bool typed = false;
  // The switch sets both what the value has to be and the words for the message, so that the two
  // stay together for each kind.
  const char* wanted = "";
  switch (e.kind) {
    case Expectation::Kind::Text:
    case Expectation::Kind::Texture:
    case Expectation::Kind::Color:
    case Expectation::Kind::Parent:
      typed = value.is_string();
      wanted = "a text";
      break;
    case Expectation::Kind::Active:
    case Expectation::Kind::Interactable:
    case Expectation::Kind::Playing:
      typed = value.is_boolean();
      wanted = "true or false";
      break;
    case Expectation::Kind::Children:
      typed = IsWholeNumber(value) && value.get<std::int64_t>() >= 0;
      wanted = "a whole number";
      break;
    case Expectation::Kind::Height:
    case Expectation::Kind::Volume:
    case Expectation::Kind::Alpha:
    case Expectation::Kind::X:
      typed = value.is_number();
      wanted = "a number";
      break;
    // Reached by no kind from the table or the default Text. It leaves typed false, so a kind
    // without a case is refused rather than let through unchecked.
    default:
      break;
  }
  // Happens for an empty key and for one such as ".active", where nothing stands before the dot.
  if (e.object.empty()) {
    *error = "\"" + key + "\" names no object";
    return std::nullopt;
  }
  if (!typed) {
    *error = "\"" + key + "\" expects " + wanted + ", not " + value.dump();
    return std::nullopt;
  }
  return e;
}

// ---- each kind: read, and printed back -----------------------------------------------------

Why Read(const Json& v, steps::Load& out) {
  // The JSON type decides between the two: "3" in quotes is a scene name, a bare 3 is a build
  // index. An empty name, -1 and 2.0 are refused.
  if (v.is_string() && !v.get<std::string>().empty()) {
    out.scene = v.get<std::string>();
  } else if (FitsInt(v) && v >= 0) {
    out.scene = v.get<int>();
  } else {
    return Takes<steps::Load>("takes a scene name or build index");
  }
  return std::nullopt;
}
Json Written(const steps::Load& step) {
  // The variant still holds either a text or a number, so the step is written back in the form it
  // was read from.
  return std::visit([](auto& scene) { return Json(scene); }, step.scene);
}

Why Read(const Json& v, steps::Type& out) {
  if (!v.is_object() || v.empty()) return Takes<steps::Type>("takes {OBJECT: TEXT, ...}");
  for (auto& [field, text] : v.items()) {
    // Texts are not converted from other types: a number meant as text needs its quotes in the
    // file. An empty text is accepted, unlike an empty object or tap name.
    if (!text.is_string()) {
      return Takes<steps::Type>("takes texts: " + QuotedText(field) + " is " + text.dump());
    }
    out.fields.emplace_back(field, text.get<std::string>());
  }
  return std::nullopt;
}
Json Written(const steps::Type& step) {
  Json fields = Json::object();
  for (auto& [field, text] : step.fields)
    fields[field] = text;
  return fields;
}

Why Read(const Json& v, steps::Tap& out) {
  if (!v.is_string() || v.get<std::string>().empty()) {
    return Takes<steps::Tap>("takes an object name");
  }
  out.object = v.get<std::string>();
  return std::nullopt;
}
Json Written(const steps::Tap& step) {
  return step.object;
}

Why Read(const Json& v, steps::Frames& out) {
  // Zero and the upper bound itself are allowed. The check for int comes first, so a fraction or a
  // number too large for int never reaches the read below.
  if (!FitsInt(v) || v < 0 || v > kMaxFrames) {
    return Takes<steps::Frames>("takes a whole number of frames up to " +
                                std::to_string(kMaxFrames));
  }
  out.count = v.get<int>();
  return std::nullopt;
}
Json Written(const steps::Frames& step) {
  return step.count;
}

Why Read(const Json& v, steps::Seconds& out) {
  // Fractions are welcome here, such as 0.5. The range is written as a negated "inside" test,
  // which would refuse a value that is not a number as well.
  if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxSeconds)) {
    return Takes<steps::Seconds>("takes a number of seconds up to " + std::to_string(kMaxSeconds));
  }
  out.seconds = v.get<double>();
  return std::nullopt;
}
Json Written(const steps::Seconds& step) {
  // Whole seconds are written without a fraction, as scenarios write them.
  const double s = step.seconds;
  // The upper limit keeps huge values out of the conversion to a 64-bit integer, which is
  // undefined when the value does not fit. So 2.0 is written as 2 and 0.5 stays 0.5.
  if (s == std::floor(s) && s < 1e15) return static_cast<std::int64_t>(s);
  return s;
}

// The kinds without members (idle, snapshot) are written as true.
template <class Step>
requires std::is_empty_v<Step> Why Read(const Json& v, Step&) {
  // Only the JSON value true will do: false, 1 and "true" are all unequal to it.
  if (v != true) return Takes<Step>("takes true");
  return std::nullopt;
}
template <class Step>
requires std::is_empty_v<Step> Json Written(const Step&) {
  return true;
}

// Stored settings by key, as the setting and stored steps take them.
Why ReadSettings(const Json& v, std::string_view step,
                 std::vector<std::pair<std::string, steps::Setting::Value>>& out) {
  // The name comes in as an argument, not from a type as in Takes, because two kinds of step share
  // this function.
  const std::string name = "\"" + std::string(step) + "\" ";
  if (!v.is_object() || v.empty()) return name + "takes {KEY: VALUE, ...}";
  for (auto& [key, value] : v.items()) {
    // Null is a value of its own here, kept as the empty alternative of the variant, and differs
    // from an empty text. WrittenSettings turns it back into null.
    if (value.is_null()) {
      out.emplace_back(key, std::monostate{});
    } else if (value.is_string()) {
      out.emplace_back(key, value.get<std::string>());
    } else if (FitsInt(value)) {
      // Stored numbers are ints, so 1.5 and 2147483648 are refused, and so are true and false.
      out.emplace_back(key, value.get<int>());
    } else {
      return name + "values are whole numbers, texts or null: " + QuotedText(key) + " is " +
             value.dump();
    }
  }
  return std::nullopt;
}
Json WrittenSettings(const std::vector<std::pair<std::string, steps::Setting::Value>>& settings) {
  Json values = Json::object();
  for (auto& [key, value] : settings) {
    values[key] = std::visit(
        [](auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
            // A default-made Json is null. The empty alternative needs this branch because it has
            // no JSON form of its own.
            return Json();
          } else {
            return Json(v);
          }
        },
        value);
  }
  return values;
}

Why Read(const Json& v, steps::Setting& out) {
  return ReadSettings(v, steps::Setting::kName, out.values);
}
Json Written(const steps::Setting& step) {
  return WrittenSettings(step.values);
}

Why Read(const Json& v, steps::Stored& out) {
  return ReadSettings(v, steps::Stored::kName, out.values);
}
Json Written(const steps::Stored& step) {
  return WrittenSettings(step.values);
}

Why Read(const Json& v, steps::Say& out) {
  if (!v.is_string() || v.get<std::string>().empty()) return Takes<steps::Say>("takes a text");
  out.text = v.get<std::string>();
  return std::nullopt;
}
Json Written(const steps::Say& step) {
  return step.text;
}

Why Read(const Json& v, steps::LogCount& out) {
  if (!v.is_object() || v.empty()) return Takes<steps::LogCount>("takes {TEXT: COUNT, ...}");
  for (auto& [text, count] : v.items()) {
    // Zero is a valid count, a negative one is not.
    if (!FitsInt(count) || count < 0) {
      return Takes<steps::LogCount>("takes whole numbers of lines: " + QuotedText(text) + " is " +
                                    count.dump());
    }
    out.counts.emplace_back(text, count.get<int>());
  }
  return std::nullopt;
}
Json Written(const steps::LogCount& step) {
  Json counts = Json::object();
  for (auto& [text, count] : step.counts)
    counts[text] = count;
  return counts;
}

Why Read(const Json& v, steps::Orientation& out) {
  // A value that is no text and a name that is not known both end as nullopt, so one message
  // listing the names serves for both.
  auto orientation =
      v.is_string() ? engine::DeviceOrientationFromName(v.get<std::string>()) : std::nullopt;
  if (!orientation) {
    return Takes<steps::Orientation>(
        "takes one of Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, "
        "FaceDown, Unknown");
  }
  // The name is kept beside the value it stands for so that the step can be written back without a
  // lookup the other way.
  out.name = v.get<std::string>();
  out.orientation = *orientation;
  return std::nullopt;
}
Json Written(const steps::Orientation& step) {
  return step.name;
}

Why Read(const Json& v, steps::Expect& out) {
  if (!v.is_object() || v.empty()) return Takes<steps::Expect>("takes {OBJECT: VALUE, ...}");
  for (auto& [key, value] : v.items()) {
    std::string error;
    auto e = ParseExpectation(key, value, &error);
    // The first expectation that does not read fails the whole step, with its message passed on as
    // it is.
    if (!e) return error;
    out.expectations.push_back(std::move(*e));
  }
  return std::nullopt;
}
Json Written(const steps::Expect& step) {
  // Uses the full key and the untouched value, not the object and kind taken from them, so
  // "Panel.active" comes back whole.
  Json expectations = Json::object();
  for (auto& e : step.expectations)
    expectations[e.key] = e.value;
  return expectations;
}

// An ordinary function is preferred to a template that fits equally well, so this one reads the
// step whether or not its type has members.
Why Read(const Json& v, steps::Restart&) {
  if (v != true) return Takes<steps::Restart>("takes true");
  return std::nullopt;
}
Json Written(const steps::Restart&) {
  return true;
}

// The kind named `name`, read from `value`: tries each kind of ScenarioStep in turn.
template <std::size_t I = 0>
std::optional<ScenarioStep> ReadKind(const std::string& name, const Json& value,
                                     std::string* error) {
  // Ends the recursion: every kind has been tried and none has this name.
  if constexpr (I == std::variant_size_v<ScenarioStep>) {
    *error = "unknown step " + QuotedText(name);
    return std::nullopt;
  } else {
    using Step = std::variant_alternative_t<I, ScenarioStep>;
    // A new kind in ScenarioStep is found here without further changes, given a kName and its own
    // Read and Written. Those two must be declared above their use here and in WrittenStep, as a
    // later one would not be found.
    if (name != Step::kName) return ReadKind<I + 1>(name, value, error);
    Step step;
    // Read may have filled part of the step before it failed, as with the second of two fields;
    // that part is dropped here with the step.
    if (Why why = Read(value, step)) {
      *error = std::move(*why);
      return std::nullopt;
    }
    return ScenarioStep(std::move(step));
  }
}

}  // namespace

std::string QuotedText(const std::string& text) {
  // Escapes quotes and control characters and keeps the text on one line. Invalid UTF-8 is
  // replaced, since by default dump throws on it, and this is used to build error messages.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<ScenarioStep> ParseStep(const Json& step, std::string* error) {
  // Exactly one member, since its name is the kind of the step. Two actions in one object are
  // refused, so they have to be two steps in the list.
  if (!step.is_object() || step.size() != 1) {
    *error = "a step is an object with one member, not " + step.dump();
    return std::nullopt;
  }
  return ReadKind(step.begin().key(), step.begin().value(), error);
}

Json WrittenStep(const ScenarioStep& step) {
  return std::visit(
      [](auto& s) {
        // The inner braces hold a text and a value, which the JSON library takes as one member of
        // an object: the form that ParseStep reads.
        return Json{{std::string(std::decay_t<decltype(s)>::kName), Written(s)}};
      },
      step);
}

std::optional<Scenario> Scenario::Parse(std::string_view text, std::string* error) {
  // The nesting is checked on the text: building a deep document already overflows the stack.
  engine::Result<Json> parsed = engine::json::Parse<Json>(text);
  if (!parsed) {
    *error = parsed.error().message;
    return std::nullopt;
  }
  Json& doc = *parsed;
  // The object check comes first and the lookups after contains, so a document that is a list or
  // lacks the member gets this message. An empty list passes and gives a scenario without steps.
  if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
    *error = "a scenario is a JSON object with a list \"steps\"";
    return std::nullopt;
  }
  Scenario scenario;
  for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
    std::string why;
    // The reason is collected apart from *error so that the step's number can go in front of it.
    // Steps are counted from 1 there: a fault at index 0 is reported as "step 1".
    auto step = ParseStep(doc["steps"][i], &why);
    if (!step) {
      *error = "step " + std::to_string(i + 1) + ": " + why;
      return std::nullopt;
    }
    scenario.steps.push_back(std::move(*step));
  }
  return scenario;
}
