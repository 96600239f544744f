// Scenario files read into typed steps, and steps printed back as the file has them.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;
using Why = std::optional<std::string>;  // why a value does not read; nullopt when it does

// Bounds of what a scenario may ask, so a typing slip is an error rather than a run that never
// ends: an hour of game time, at most a million frames.
constexpr int kMaxFrames = 1000000;
constexpr int kMaxSeconds = 3600;

// Goes by how the number is held, not by its value: 3 is whole, while 3.0 parses as a float and is
// not.
bool IsWholeNumber(const Json& v) {
  return v.is_number_integer() || v.is_number_unsigned();
}

// Unsigned numbers are compared as unsigned first: 18446744073709551615 read as a signed 64-bit
// number would be -1 and pass for an int. Callers rely on this test before they take get<int>().
bool FitsInt(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= INT32_MAX;
  return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
         v.get<std::int64_t>() <= INT32_MAX;
}

// The step type cannot be deduced from the argument, so callers name it. `what` brings its own
// verb, and the result is the whole message for the reader of the file.
template <class Step>
std::string Takes(const std::string& what) {
  return "\"" + std::string(Step::kName) + "\" " + what;
}

// ---- each kind of expectation: read, and printed back --------------------------------------

// The kinds on an object (OBJECT.PROPERTY), and those under a key of their own ("log").
template <class Kind>
concept OnAnObject = requires {
  Kind::kProperty;
};
// Only the presence of the member counts, whatever its value. KeyOf and Named branch on it at
// compile time, so a kind without kKey need not have one.
template <class Kind>
concept UnderItsKey = requires {
  Kind::kKey;
};

// The key an expectation is written under: "OBJECT.active", "log", ...
template <class Kind>
std::string KeyOf(const Kind& e) {
  // The inverse of Named: a change to how keys are built here needs the same change there, or
  // printed expectations read back as another kind.
  if constexpr (UnderItsKey<Kind>) {
    return std::string(Kind::kKey);
  } else if constexpr (Kind::kProperty.empty()) {
    return e.object;
  } else {
    return e.object + "." + std::string(Kind::kProperty);
  }
}

// The value of a kind on an object: nullopt when it reads, else what the kind expects.
Why ReadValue(const Json& v, std::string& out) {
  // A failed read leaves `out` as it was. The phrase returned is only the middle of a message;
  // Read puts the key before it and the offending value after it.
  if (!v.is_string()) return "a text";
  out = v.get<std::string>();
  return std::nullopt;
}
Why ReadValue(const Json& v, bool& out) {
  if (!v.is_boolean()) return "true or false";
  out = v.get<bool>();
  return std::nullopt;
}
Why ReadValue(const Json& v, std::int64_t& out) {
  // The sign test also refuses what is too large for 64 signed bits: 18446744073709551615 converts
  // to -1 here.
  if (!IsWholeNumber(v) || v.get<std::int64_t>() < 0) return "a whole number";
  out = v.get<std::int64_t>();
  return std::nullopt;
}
Why ReadValue(const Json& v, double& out) {
  // Whole numbers are taken too, so 2 reads as 2.0; WrittenValue for doubles prints it as 2 again.
  if (!v.is_number()) return "a number";
  out = v.get<double>();
  return std::nullopt;
}

template <class Value>
Json WrittenValue(const Value& v) {
  return v;
}
// For a double this overload is preferred to the template, so that whole values lose their ".0"
// when printed.
Json WrittenValue(double v) {
  return WrittenNumber(v);
}

// The kinds on an object; the object is named by the key, read before the value.
template <OnAnObject Kind>
Why Read(const Json& v, Kind& out) {
  const std::string key = KeyOf(out);
  // Named leaves the object empty for a key such as ".active", where nothing stands before the
  // dot, and for the empty key.
  if (out.object.empty()) return "\"" + key + "\" names no object";
  if (Why wanted = ReadValue(v, out.value)) {
    return "\"" + key + "\" expects " + *wanted + ", not " + v.dump();
  }
  return std::nullopt;
}
template <OnAnObject Kind>
Json Written(const Kind& e) {
  return WrittenValue(e.value);
}

bool ReadTexts(const Json& v, expect::LogTexts& out) {
  // Remembers which form the file used, so that Written can give a list of one text back as a list
  // and a lone text as a text.
  out.listed = v.is_array();
  // A lone value is wrapped in a list of one, so both forms go through the same check. An empty
  // list reads, with no texts.
  for (auto& t : out.listed ? v : Json::array({v})) {
    if (!t.is_string()) return false;
    out.texts.push_back(t.get<std::string>());
  }
  return true;
}
template <std::derived_from<expect::LogTexts> Kind>
Why Read(const Json& v, Kind& out) {
  if (!ReadTexts(v, out)) return "\"" + KeyOf(out) + "\" takes a text or a list of texts";
  return std::nullopt;
}
template <std::derived_from<expect::LogTexts> Kind>
Json Written(const Kind& e) {
  // An expectation that was read and is not listed holds exactly one text, so front() is valid;
  // one built in code without `listed` needs a text as well.
  if (e.listed) return e.texts;
  return e.texts.front();
}

// The kind a key names, with its object: a key of its own ("log"), OBJECT.PROPERTY, else the text
// of the object the whole key names. Tries each kind of Expectation in turn.
template <std::size_t I = 0>
Expectation Named(const std::string& key) {
  // The recursion ends here, once no kind has claimed the key. A dotted name whose ending is no
  // known property, such as "Label.2", thus stays whole as the object's name.
  if constexpr (I == std::variant_size_v<Expectation>) {
    expect::Text text;
    text.object = key;
    return text;
  } else {
    using Kind = std::variant_alternative_t<I, Expectation>;
    if constexpr (UnderItsKey<Kind>) {
      // The whole key must match, so a key reserved by such a kind cannot name an object whose
      // text is expected.
      if (key == Kind::kKey) return Kind{};
    } else if constexpr (!Kind::kProperty.empty()) {
      // Splits at the last dot, since object names may hold dots themselves: "Panel.Row.active"
      // gives the object "Panel.Row" and the property "active".
      const std::size_t dot = key.rfind('.');
      if (dot != std::string::npos &&
          key.compare(dot + 1, std::string::npos, Kind::kProperty) == 0) {
        Kind kind;
        kind.object = key.substr(0, dot);
        return kind;
      }
    }
    return Named<I + 1>(key);
  }
}

// ---- each kind of step: read, and printed back ---------------------------------------------

Why Read(const Json& v, steps::Load& out) {
  // The JSON type decides the meaning: "3" is a scene named 3, while 3 is a build index. FitsInt
  // comes before get<int>(), so the index is not cut short.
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
  return std::visit([](auto& scene) { return Json(scene); }, step.scene);
}

Why Read(const Json& v, steps::Type& out) {
  if (!v.is_object() || v.empty()) return Takes<steps::Type>("takes {OBJECT: TEXT, ...}");
  for (auto& [field, text] : v.items()) {
    // Numbers are not turned into texts: {"Field": 123} is refused, and "123" has to be quoted.
    if (!text.is_string()) {
      return Takes<steps::Type>("takes texts: " + QuotedText(field) + " is " + text.dump());
    }
    out.fields.emplace_back(field, text.get<std::string>());
  }
  return std::nullopt;
}
Json Written(const steps::Type& step) {
  // Fields are set by key, so a step built in code that lists a field twice prints only its last
  // text.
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
  // Both ends are allowed: 0 and 1000000 read, 1000001 and 2.0 do not. FitsInt goes first, so a
  // larger number is refused before it is narrowed to int.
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
  // The type is checked first, as get<double>() throws on a text. The negated range also refuses
  // NaN, which fails both comparisons; 0, 0.5 and 3600 read.
  if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxSeconds)) {
    return Takes<steps::Seconds>("takes a number of seconds up to " + std::to_string(kMaxSeconds));
  }
  out.seconds = v.get<double>();
  return std::nullopt;
}
Json Written(const steps::Seconds& step) {
  return WrittenNumber(step.seconds);
}

// The kinds without members (idle, snapshot) are written as true.
template <class Step>
requires std::is_empty_v<Step> Why Read(const Json& v, Step&) {
  // Nothing but the literal true reads: false does not mean "leave the step out", and 1 is not
  // converted.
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
  const std::string name = "\"" + std::string(step) + "\" ";
  if (!v.is_object() || v.empty()) return name + "takes {KEY: VALUE, ...}";
  for (auto& [key, value] : v.items()) {
    // Null is kept as an entry of its own rather than skipped, so the steps that use the list can
    // tell it from a key not named, and it prints back as null.
    if (value.is_null()) {
      out.emplace_back(key, std::monostate{});
    } else if (value.is_string()) {
      // Texts stay texts: "5" and 5 give different alternatives of the value, and each prints back
      // in its own form.
      out.emplace_back(key, value.get<std::string>());
    } else if (FitsInt(value)) {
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
          // monostate has no JSON form of its own, so it becomes a default-constructed Json, which
          // is null.
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
            return Json();
          } else {
            return Json(v);
          }
        },
        value);
  }
  return values;
}

// Scenario::Parse reads "given.settings" through this overload too, so a change to what the step
// accepts changes that as well.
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
    // A count of 0 reads; -1 and 1.0 do not.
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
  // The type is tested before the text is taken, as get would throw on a number. A value that is
  // no text and an unknown name both end as nullopt and share one message.
  auto orientation =
      v.is_string() ? engine::DeviceOrientationFromName(v.get<std::string>()) : std::nullopt;
  if (!orientation) {
    return Takes<steps::Orientation>(
        "takes one of Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, "
        "FaceDown, Unknown");
  }
  // The name is kept beside the value it stands for, so Written needs no way back from orientation
  // to name.
  out.name = v.get<std::string>();
  out.orientation = *orientation;
  return std::nullopt;
}
Json Written(const steps::Orientation& step) {
  return step.name;
}

Why Read(const Json& v, steps::Expect& out) {
  if (!v.is_object() || v.empty()) return Takes<steps::Expect>("takes {OBJECT: VALUE, ...}");
  for (auto& item : v.items()) {
    // A named reference, not a structured binding: clang before 16 cannot capture one.
    const Json& value = item.value();
    // The key alone picks the kind and its object; only then can the visit below choose the Read
    // that knows which value fits.
    Expectation e = Named(item.key());
    if (Why why = std::visit([&](auto& kind) { return Read(value, kind); }, e)) return why;
    out.expectations.push_back(std::move(e));
  }
  return std::nullopt;
}
Json Written(const steps::Expect& step) {
  Json expectations = Json::object();
  for (auto& e : step.expectations) {
    // KeyOf joins object and property again and Written gives only the value. Two expectations
    // with the same key would leave just the later one.
    std::visit([&](auto& kind) { expectations[KeyOf(kind)] = Written(kind); }, e);
  }
  return expectations;
}

// Reads and prints as the kinds without members do, without depending on Restart being an empty
// type.
Why Read(const Json& v, steps::Restart&) {
  if (v != true) return Takes<steps::Restart>("takes true");
  return std::nullopt;
}
Json Written(const steps::Restart&) {
  return true;
}

// The kind named `name`, read from `value`: tries each kind of ScenarioStep in turn.
template <std::size_t I = 0>
engine::Result<ScenarioStep> ReadKind(const std::string& name, const Json& value) {
  // Every name has been compared by now. An unknown name is Malformed, while a known step with a
  // bad value is WrongType, so callers can tell the two apart.
  if constexpr (I == std::variant_size_v<ScenarioStep>) {
    return engine::Error{engine::ErrorCode::Malformed, "unknown step " + QuotedText(name)};
  } else {
    using Step = std::variant_alternative_t<I, ScenarioStep>;
    if (name != Step::kName) return ReadKind<I + 1>(name, value);
    Step step;
    // Read is looked up by the step's type, so a kind whose Read lives in its own namespace, as
    // the server steps' do, is found too.
    if (Why why = Read(value, step)) return engine::Error{engine::ErrorCode::WrongType, *why};
    return ScenarioStep(std::move(step));
  }
}

}  // namespace

Json WrittenNumber(double v) {
  // Whole values print without a fraction: 2.0 as 2, while 2.5 stays. Below 1e15 a double holds
  // whole numbers exactly and the cast fits; infinity fails the bound and NaN the comparison with
  // its floor.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return static_cast<std::int64_t>(v);
  return v;
}

std::string QuotedText(const std::string& text) {
  // Dumping gives the quotes and escapes. The replace handler puts a substitute character for
  // invalid UTF-8, where the default one would throw while an error message is being built.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

engine::Result<ScenarioStep> ParseStep(const Json& step) {
  // The one key is the step's kind, so {"load": "A", "tap": "B"} is refused rather than given an
  // order. The size test also makes begin() below valid.
  if (!step.is_object() || step.size() != 1) {
    return engine::Error{engine::ErrorCode::Malformed,
                         "a step is an object with one member, not " + step.dump()};
  }
  return ReadKind(step.begin().key(), step.begin().value());
}

Json WrittenStep(const ScenarioStep& step) {
  return std::visit(
      [](auto& s) {
        // The inner pair of a text and a value makes an object with one member, the shape
        // ParseStep takes.
        return Json{{std::string(std::decay_t<decltype(s)>::kName), Written(s)}};
      },
      step);
}

engine::Result<Scenario> Scenario::Parse(std::string_view text) {
  // The nesting is checked on the text: building a deep document already overflows the stack.
  engine::Result<Json> parsed = engine::json::Parse<Json>(text);
  if (!parsed) return parsed.error();
  Json& doc = *parsed;
  // The order matters: on a document that is not const, operator[] inserts a missing key, so
  // contains is asked first. An empty list of steps reads.
  if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
    return engine::Error{engine::ErrorCode::Malformed,
                         "a scenario is a JSON object with a list \"steps\""};
  }
  Scenario scenario;
  if (doc.contains("title")) {
    if (!doc["title"].is_string()) {
      return engine::Error{engine::ErrorCode::Malformed,
                           "a scenario's \"title\" is a text, not " + doc["title"].dump()};
    }
    scenario.title = doc["title"].get<std::string>();
  }
  for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
    auto step = ParseStep(doc["steps"][i]);
    if (!step) {
      // The error keeps its code and gains the step's place counted from 1: a fault at index 2 is
      // told as "step 3: ...".
      return engine::Error{step.error().code,
                           "step " + std::to_string(i + 1) + ": " + step.error().message};
    }
    scenario.steps.push_back(std::move(*step));
  }
  if (doc.contains("given")) {
    const Json& given = doc["given"];
    if (!given.is_object()) {
      return engine::Error{engine::ErrorCode::Malformed,
                           "\"given\" is an object, not " + given.dump()};
    }
    for (auto& [key, value] : given.items()) {
      if (key != "settings") {
        // Other members are kept as raw JSON without a check; what they mean is left to the
        // program that sets up the fixtures.
        scenario.fixtures[key] = value;
        continue;
      }
      Why why = Read(value, scenario.settings);
      if (why) return engine::Error{engine::ErrorCode::WrongType, "given.settings: " + *why};
    }
  }
  return scenario;
}

}  // namespace fpsclient
