/*
 * Reads a scenario, a JSON list of steps, and plays it on an engine. Scenario::Parse checks the
 * shape of each step first, and the running half relies on that when it takes values out with
 * get<>. RunScenario then passes the steps in order to a ScenarioRunner, which finds objects by
 * path, acts on their widgets and compares expectations; its memory sink collects the log that
 * both the log expectations and the JSON report read. A step that cannot be done ends the run,
 * while a failed expectation is only recorded.
 */
#include "scenario.h"

#include <cmath>
#include <cstdint>

#include "platform/engine/screen.h"
#include "platform/engine/snapshot.h"
#include "platform/engine/widgets.h"

namespace {

using Json = ScenarioJson;
using Kind = ScenarioStep::Kind;

// Read in both directions: Parse looks up a kind by its name, Describe a name by its kind. A kind
// without a row here could be neither read nor described.
constexpr std::pair<const char*, Kind> kStepNames[] = {
    {"load", Kind::Load},       {"type", Kind::Type},
    {"tap", Kind::Tap},         {"frames", Kind::Frames},
    {"seconds", Kind::Seconds}, {"idle", Kind::Idle},
    {"setting", Kind::Setting}, {"orientation", Kind::Orientation},
    {"expect", Kind::Expect},   {"snapshot", Kind::Snapshot},
};

constexpr std::pair<const char*, Expectation::Kind> kProperties[] = {
    {"active", Expectation::Kind::Active},
    {"interactable", Expectation::Kind::Interactable},
    {"children", Expectation::Kind::Children},
    {"height", Expectation::Kind::Height},
};

// Log lines and widgets hold texts as they came from servers, broken UTF-8 included: those
// bytes print as U+FFFD instead of ending the run.
std::string Dumped(const Json& value) {
  // -1 keeps the output on one line. The library's default handler is the strict one, which throws
  // on a broken byte.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Goes through JSON so that quotes and control characters inside a name come out escaped.
std::string Quoted(const std::string& text) {
  return Dumped(Json(text));
}

bool IsWholeNumber(const Json& v) {
  return v.is_number_integer() || v.is_number_unsigned();
}

bool FitsInt(const Json& v) {
  // Unsigned values are tested first because the library counts them as integers too:
  // 18446744073709551615 read as int64 would become -1 and seem to fit.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= INT32_MAX;
  return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
         v.get<std::int64_t>() <= INT32_MAX;
}

std::optional<Expectation> ParseExpectation(const std::string& key, const Json& value,
                                            std::string* error) {
  if (key == "log" || key == "nolog") {
    // A single text becomes a list of one, so that Check can loop over a list in both cases.
    Json texts = value.is_array() ? value : Json::array({value});
    for (auto& t : texts) {
      if (!t.is_string()) {
        *error = "\"" + key + "\" takes a text or a list of texts";
        return std::nullopt;
      }
    }
    return Expectation{key == "log" ? Expectation::Kind::Log : Expectation::Kind::NoLog, "",
                       std::move(texts)};
  }
  // Starts as a text expectation on the whole key; only a known property after the last dot
  // changes that. "Shop/Buy.active" gives the object "Shop/Buy" and the kind Active, while "Row.2"
  // stays an object name whose text is compared.
  Expectation e{Expectation::Kind::Text, key, value};
  if (const auto dot = key.rfind('.'); dot != std::string::npos) {
    for (auto& [name, kind] : kProperties) {
      if (key.compare(dot + 1, std::string::npos, name) == 0) {
        e.kind = kind;
        e.object = key.substr(0, dot);
      }
    }
  }
  bool typed = false;
  const char* wanted = "";
  switch (e.kind) {
    case Expectation::Kind::Text:
      typed = value.is_string();
      wanted = "a text";
      break;
    case Expectation::Kind::Active:
    case Expectation::Kind::Interactable:
      typed = value.is_boolean();
      wanted = "true or false";
      break;
    case Expectation::Kind::Children:
      // A number beyond the int64 range turns negative in get and is refused here along with the
      // true negatives.
      typed = IsWholeNumber(value) && value.get<std::int64_t>() >= 0;
      wanted = "a whole number";
      break;
    case Expectation::Kind::Height:
      typed = value.is_number();
      wanted = "a number";
      break;
    default:
      break;
  }
  // Catches an empty key and a bare property such as ".active", which leaves nothing before the
  // dot.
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

// Why a touch cannot reach the object: the nearest inactive object or disabled canvas at or
// above it.
std::string HiddenBy(const engine::GameObject& object) {
  // Climbs from the object itself, so the first hit is the nearest one. On the same object, being
  // inactive is named before a disabled canvas.
  for (const engine::GameObject* at = &object; at; at = at->parent()) {
    if (!at->activeSelf()) return at == &object ? "inactive" : Quoted(at->name) + " is inactive";
    if (auto* c = at->GetComponent<engine::Canvas>(); c && !c->enabled) {
      return at == &object ? "its canvas is disabled" : Quoted(at->name) + " is disabled";
    }
  }
  // No cause was found on the way up. The callers ask only about objects that IsVisible has
  // refused, so they still need a reason to print.
  return "inactive";
}

std::string NoObject(const std::string& path) {
  return "no object " + Quoted(path);
}

std::string Number(double v) {
  char out[32];
  // %g keeps six significant digits and drops trailing zeros: 30.0 prints as 30.
  std::snprintf(out, sizeof out, "%g", v);
  return out;
}

}  // namespace

// ---- reading -------------------------------------------------------------------------------

std::optional<ScenarioStep> ScenarioStep::Parse(const Json& step, std::string* error) {
  // Exactly one member, because its key is the step's name and its value the argument; the begin()
  // calls below depend on it.
  if (!step.is_object() || step.size() != 1) {
    *error = "a step is an object with one member, not " + step.dump();
    return std::nullopt;
  }
  const std::string& name = step.begin().key();
  const Json& v = step.begin().value();
  std::optional<Kind> kind;
  for (auto& [n, k] : kStepNames) {
    if (name == n) kind = k;
  }
  if (!kind) {
    *error = "unknown step " + Quoted(name);
    return std::nullopt;
  }
  ScenarioStep out{*kind, v, {}};
  auto fail = [&](const std::string& why) {
    *error = "\"" + name + "\" " + why;
    return std::nullopt;
  };
  switch (*kind) {
    case Kind::Load:
      // A text is a scene name, a number a build index. The range is checked because Load later
      // reads the index as an int.
      if (!(v.is_string() && !v.get<std::string>().empty()) && !(FitsInt(v) && v >= 0)) {
        return fail("takes a scene name or build index");
      }
      break;
    case Kind::Type:
      if (!v.is_object() || v.empty()) return fail("takes {OBJECT: TEXT, ...}");
      for (auto& [field, text] : v.items()) {
        if (!text.is_string()) return fail("takes texts: " + Quoted(field) + " is " + text.dump());
      }
      break;
    case Kind::Tap:
      if (!v.is_string() || v.get<std::string>().empty()) return fail("takes an object name");
      break;
    case Kind::Frames:
      if (!FitsInt(v) || v < 0) return fail("takes a whole number of frames");
      break;
    case Kind::Seconds:
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
        return fail("takes a number of seconds");
      }
      break;
    case Kind::Idle:
    case Kind::Snapshot:
      // Compared as JSON values, so 1 and "true" are refused just as false is.
      if (v != true) return fail("takes true");
      break;
    case Kind::Setting:
      if (!v.is_object() || v.empty()) return fail("takes {KEY: VALUE, ...}");
      for (auto& [key, value] : v.items()) {
        // null is allowed because it deletes the key when the step runs. A fraction such as 1.5 is
        // refused, and so is a whole number outside the 32-bit range.
        if (!value.is_string() && !value.is_null() && !FitsInt(value)) {
          return fail("values are whole numbers, texts or null: " + Quoted(key) + " is " +
                      value.dump());
        }
      }
      break;
    case Kind::Orientation:
      // Run dereferences the result of this same lookup without a test, which holds only because
      // unknown names are turned away here.
      if (!v.is_string() || !engine::DeviceOrientationFromName(v.get<std::string>())) {
        return fail(
            "takes one of Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, "
            "FaceUp, FaceDown, Unknown");
      }
      break;
    case Kind::Expect:
      if (!v.is_object() || v.empty()) return fail("takes {OBJECT: VALUE, ...}");
      for (auto& [key, value] : v.items()) {
        // ParseExpectation fills in `error` itself, naming the key at fault, so fail() is not used
        // here.
        auto e = ParseExpectation(key, value, error);
        if (!e) return std::nullopt;
        out.expectations.push_back(std::move(*e));
      }
      break;
  }
  return out;
}

std::optional<Scenario> Scenario::Parse(std::string_view text, std::string* error) {
  // With exceptions off, bad JSON comes back as a discarded value, which has to be ruled out
  // before the document is looked into.
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    *error = "not JSON";
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
    *error = "a scenario is a JSON object with a list \"steps\"";
    return std::nullopt;
  }
  Scenario scenario;
  for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
    std::string why;
    auto step = ScenarioStep::Parse(doc["steps"][i], &why);
    // Steps count from 1, as they do in RunScenario's report. One bad step rejects the whole
    // scenario before any step has run.
    if (!step) {
      *error = "step " + std::to_string(i + 1) + ": " + why;
      return std::nullopt;
    }
    scenario.steps.push_back(std::move(*step));
  }
  return scenario;
}

// ---- running -------------------------------------------------------------------------------

ScenarioRunner::ScenarioRunner(engine::Engine& engine)
    : engine_(engine), log_(std::make_shared<engine::MemorySink>()) {
  // Collecting begins here, so log expectations cannot see lines written before the runner was
  // made.
  engine_.log().AddSink(log_);
}

ScenarioRunner::~ScenarioRunner() {
  // The engine is the caller's and may go on after the runner; its log would otherwise keep
  // feeding this sink.
  engine_.log().RemoveSink(log_);
}

// Names may repeat, so a visible match wins over an earlier hidden one. The first match serves
// when none is visible, which lets the callers say why it is hidden. "Menu/Row/Label" takes each
// object named Menu and looks for Row/Label from there. Objects waiting to be destroyed are passed
// over, and null means that nothing matched.
engine::GameObject* ScenarioRunner::Resolve(const std::string& path) const {
  const std::size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  engine::GameObject* firstMatch = nullptr;
  engine::GameObject* visible = nullptr;
  engine_.ForEachObject([&](engine::GameObject& o) {
    if (o.name != first || o.pendingDestroy()) return false;
    engine::GameObject* target = rest.empty() ? &o : o.Find(rest);
    if (!target || target->pendingDestroy()) return false;
    if (!firstMatch) firstMatch = target;
    if (engine::IsVisible(*target)) visible = target;
    return visible != nullptr;
  });
  return visible ? visible : firstMatch;
}

// Decides by the field that Resolve finds at the moment of the call, so a step has to be described
// before it runs and perhaps changes the screen.
std::string ScenarioRunner::Shown(const std::string& path, const std::string& text) const {
  engine::GameObject* o = Resolve(path);
  auto* field = o ? o->GetComponent<engine::InputField>() : nullptr;
  // Text meant for a field that is not there may be a secret typed under a mistaken name.
  const bool secret = !field || field->contentType == engine::InputField::ContentType::Password;
  return secret ? engine::PasswordStars(text) : text;
}

std::string ScenarioRunner::Describe(const ScenarioStep& step) const {
  // A copy, so that masking the texts leaves the real ones in the step for Run to type.
  Json value = step.value;
  if (step.kind == Kind::Type) {
    for (auto& [field, text] : value.items())
      text = Shown(field, text.get<std::string>());
  }
  for (auto& [n, k] : kStepNames) {
    if (k != step.kind) continue;
    std::string text = Json{{n, value}}.dump();
    // 97 and the three dots make 100, so a shortened line is as long as the longest one left
    // whole.
    if (text.size() > 100) text = text.substr(0, 97) + "...";
    return text;
  }
  return {};
}

std::optional<std::string> ScenarioRunner::Load(const Json& scene) {
  const engine::SceneRequest request = scene.is_string()
                                           ? engine::SceneRequest(scene.get<std::string>())
                                           : engine::SceneRequest(scene.get<int>());
  if (!engine_.LoadScene(request)) return "no scene " + scene.dump() + " in the build";
  // The scene replaces the old one at the end of this frame and starts in the next.
  engine_.RunFrames(2);
  return std::nullopt;
}

std::optional<std::string> ScenarioRunner::Type(const std::string& path, const std::string& text) {
  engine::GameObject* o = Resolve(path);
  if (!o) return NoObject(path);
  auto* field = o->GetComponent<engine::InputField>();
  if (!field) return Quoted(path) + " is not an input field";
  if (!engine::IsVisible(*o)) return "cannot type into " + Quoted(path) + ": " + HiddenBy(*o);
  if (!field->interactable) return "cannot type into " + Quoted(path) + ": not interactable";
  // No frame is run here, so what the game does in its next frame about the new text shows only
  // after a later step that runs frames.
  field->text = text;
  return std::nullopt;
}

std::optional<std::string> ScenarioRunner::Tap(const std::string& path) {
  engine::GameObject* o = Resolve(path);
  if (!o) return NoObject(path);
  auto* button = o->GetComponent<engine::Button>();
  if (!button) return Quoted(path) + " is not a button";
  if (!engine::IsVisible(*o)) return "cannot tap " + Quoted(path) + ": " + HiddenBy(*o);
  if (!button->interactable) return "cannot tap " + Quoted(path) + ": not interactable";
  // Calls the handlers at once, without running a frame. Neither `o` nor `button` is used
  // afterwards, as a handler may have changed the screen they belong to.
  button->onClick.Invoke();
  return std::nullopt;
}

// Waits under two limits: game time ends the wait for a scene that never settles, and wall time
// leaves a pending request room to time out first. With an HTTP timeout of 20 s the wall limit is
// 50 s. The text returned is empty on success and otherwise becomes a note, not a failure, so the
// scenario goes on.
std::string ScenarioRunner::Idle() {
  const double until = engine_.time() + kIdleGameSeconds;
  const double wall = engine_.deployment().httpTimeoutSeconds + 30;
  engine_.RunUntil([&] { return engine_.Idle(kIdleHorizon) || engine_.time() >= until; }, wall);
  // Asked again, because the wait above also ends when a limit is reached.
  if (engine_.Idle(kIdleHorizon)) return {};
  return "still busy after " + Number(kIdleGameSeconds) + " s of game time";
}

std::optional<std::string> ScenarioRunner::Check(const Expectation& e) const {
  using K = Expectation::Kind;
  if (e.kind == K::Log || e.kind == K::NoLog) {
    // For log each text in the list must be found, for nolog none may be; the first to break this
    // is reported. The search covers all lines since the runner was made, not just those of the
    // last step, and an empty list passes.
    for (auto& t : e.value) {
      const std::string text = t.get<std::string>();
      const engine::LogEntry* hit = nullptr;
      for (auto& entry : log_->entries) {
        // As written or as a terminal shows it, without the rich-text tags.
        if (entry.text.find(text) != std::string::npos ||
            engine::StripRichText(entry.text).find(text) != std::string::npos) {
          hit = &entry;
          break;
        }
      }
      if (e.kind == K::Log && !hit) return "no log line contains " + Quoted(text);
      if (e.kind == K::NoLog && hit) {
        return "a log line contains " + Quoted(text) + ": " + engine::StripRichText(hit->text);
      }
    }
    return std::nullopt;
  }
  engine::GameObject* o = Resolve(e.object);
  if (!o) return NoObject(e.object);
  const std::string name = Quoted(e.object);
  switch (e.kind) {
    case K::Text: {
      std::string actual;
      // On an object that has both, the text widget is compared and the input field ignored.
      if (auto* t = o->GetComponent<engine::Text>()) {
        actual = t->text;
      } else if (auto* f = o->GetComponent<engine::InputField>()) {
        actual = f->text;
      } else {
        return name + " has no text widget or input field";
      }
      if (actual == e.value.get<std::string>()) return std::nullopt;
      return name + " reads " + Quoted(actual) + ", expected " + e.value.dump();
    }
    case K::Active: {
      // Judged by IsVisible rather than by the object's own flag, which is why HiddenBy looks for
      // the cause in the parents as well.
      const bool visible = engine::IsVisible(*o);
      if (visible == e.value.get<bool>()) return std::nullopt;
      return name + (visible ? " is visible, expected hidden"
                             : " is hidden (" + HiddenBy(*o) + "), expected visible");
    }
    case K::Interactable: {
      std::optional<bool> actual;
      // Later lines override earlier ones: a toggle decides over an input field, and that over a
      // button. A value still unset means that the object has none of the three.
      if (auto* b = o->GetComponent<engine::Button>()) actual = b->interactable;
      if (auto* f = o->GetComponent<engine::InputField>()) actual = f->interactable;
      if (auto* t = o->GetComponent<engine::Toggle>()) actual = t->interactable;
      if (!actual) return name + " is not a button, input field or toggle";
      if (*actual == e.value.get<bool>()) return std::nullopt;
      return name + (*actual ? " is interactable" : " is not interactable") + ", expected " +
             (*actual ? "not" : "interactable");
    }
    case K::Children: {
      std::int64_t active = 0;
      // Each child adds 0 or 1: of three children, one inactive and one waiting to be destroyed,
      // the count is 1.
      for (auto& child : o->children())
        active += child->activeSelf() && !child->pendingDestroy();
      if (active == e.value.get<std::int64_t>()) return std::nullopt;
      return name + " has " + std::to_string(active) + " active children, expected " +
             e.value.dump();
    }
    case K::Height: {
      const double height = o->rect.sizeDelta.y;
      // The tolerance absorbs floating-point rounding: 40.0004 passes for 40, 40.002 does not.
      if (std::fabs(height - e.value.get<double>()) < 1e-3) return std::nullopt;
      return name + " is " + Number(height) + " high, expected " + e.value.dump();
    }
    default:
      return std::nullopt;
  }
}

StepResult ScenarioRunner::Run(const ScenarioStep& step) {
  StepResult result;
  // Tells whether the step has to end. No reason means success; a reason is recorded as a failure
  // and marks the step as stopped, which ends the scenario in RunScenario.
  auto stop = [&](std::optional<std::string> why) {
    if (!why) return false;
    result.stopped = true;
    result.failures.push_back(std::move(*why));
    return true;
  };
  const Json& v = step.value;
  switch (step.kind) {
    case Kind::Load:
      stop(Load(v));
      break;
    case Kind::Type:
      for (auto& [field, text] : v.items()) {
        // The first field that refuses ends the step, but fields filled before it keep their new
        // text.
        if (stop(Type(field, text.get<std::string>()))) break;
      }
      break;
    case Kind::Tap:
      stop(Tap(v.get<std::string>()));
      break;
    case Kind::Frames:
      engine_.RunFrames(v.get<int>());
      break;
    case Kind::Seconds:
      // Only a note, so running out of wall time does not change the exit code by itself.
      if (!engine_.RunSeconds(v.get<double>())) result.note = "ran out of wall time";
      break;
    case Kind::Idle:
      result.note = Idle();
      break;
    case Kind::Setting:
      for (auto& [key, value] : v.items()) {
        if (value.is_null()) {
          engine_.settings().DeleteKey(key);
        } else if (value.is_string()) {
          engine_.settings().SetString(key, value.get<std::string>());
        } else {
          engine_.settings().SetInt(key, value.get<int>());
        }
      }
      break;
    case Kind::Orientation:
      engine::Input::SetDeviceOrientation(*engine::DeviceOrientationFromName(v.get<std::string>()));
      break;
    case Kind::Expect:
      for (auto& e : step.expectations) {
        // Bypasses stop(), so the remaining expectations are still checked and one run shows every
        // mismatch of the step.
        if (auto failure = Check(e)) result.failures.push_back(std::move(*failure));
      }
      break;
    case Kind::Snapshot:
      result.snapshot = engine::Snapshot(engine_);
      break;
  }
  return result;
}

// ---- the whole scenario --------------------------------------------------------------------

int RunScenario(engine::Engine& engine, const Scenario& scenario, bool json, std::FILE* out) {
  ScenarioRunner runner(engine);
  engine::TerminalSink printer(out);  // the runner's own lines, coloured like the log's
  auto say = [&](const std::string& richText) {
    printer.Write({engine::LogLevel::Normal, richText});
  };
  auto terminal = std::make_shared<engine::TerminalSink>(out);
  // Under --json the log stays off the terminal, because `out` is to hold the document alone.
  if (!json) engine.log().AddSink(terminal);

  Json log = Json::array(), snapshots = Json::array(), failures = Json::array(),
       notes = Json::array();
  int ran = 0;
  for (const ScenarioStep& step : scenario.steps) {
    const int number = ++ran;
    const std::string label = "step " + std::to_string(number);
    if (!json) say("<b>" + label + "</b> " + runner.Describe(step));
    // Marks where the log stands before the step. If it holds 5 lines now and 8 afterwards,
    // entries 5 to 7 belong to this step.
    const std::size_t firstLine = runner.logged().size();
    const StepResult result = runner.Run(step);
    for (auto& failure : result.failures) {
      failures.push_back({{"step", number}, {"message", failure}});
    }
    if (json) {
      for (std::size_t i = firstLine; i < runner.logged().size(); ++i) {
        const engine::LogEntry& entry = runner.logged()[i];
        log.push_back(
            {{"step", number}, {"level", engine::LogLevelName(entry.level)}, {"text", entry.text}});
      }
      if (result.snapshot) snapshots.push_back({{"step", number}, {"screen", *result.snapshot}});
      if (!result.note.empty()) notes.push_back({{"step", number}, {"text", result.note}});
    } else {
      // Printed as it stands: a screen's texts keep their rich-text tags.
      if (result.snapshot) std::fputs(engine::SnapshotText(*result.snapshot).c_str(), out);
      if (!result.note.empty()) say("<color=yellow>note</color> " + result.note);
      for (auto& failure : result.failures) {
        say("<color=red><b>failed</b></color> " + label + ": " + failure);
      }
    }
    // Later steps would act on a screen the scenario did not reach. `ran` already includes the
    // stopped step, so the report counts it.
    if (result.stopped) break;
  }
  // `out` is the caller's, so the engine's log must not go on writing to it after the run.
  engine.log().RemoveSink(terminal);

  // Notes do not count here: a run with notes and no failures still passes.
  const int exitCode = failures.empty() ? 0 : 1;
  if (json) {
    Json doc = {{"ok", exitCode == 0},    {"exitCode", exitCode}, {"steps", ran},  {"log", log},
                {"snapshots", snapshots}, {"failures", failures}, {"notes", notes}};
    std::fprintf(out, "%s\n", Dumped(doc).c_str());
  } else if (exitCode == 0) {
    say("<color=green><b>passed</b></color>: " + std::to_string(ran) + " steps");
  } else {
    say("<color=red><b>failed</b></color>: " + std::to_string(failures.size()) +
        " failure(s), the first in step " + failures[0]["step"].dump());
  }
  std::fflush(out);
  return exitCode;
}

ScenarioJson UnreadableScenarioDocument(const std::string& reason) {
  // Has the same "ok" and "exitCode" keys as RunScenario's document, so a reader can test both
  // alike; 2 tells a scenario that was not played from one that failed with 1.
  return {{"ok", false}, {"exitCode", 2}, {"error", reason}};
}
