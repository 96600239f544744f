/*
 * Carries out the steps of a scenario on a running game engine and reports for each what failed,
 * held or was worth noting. A step goes through Begin, which hands it to the matching Do or to the
 * registered servers; a Do that needs more frames leaves a condition in wait_, and Check decides
 * after every Advance whether it is met. Expect steps go through ExpectationCheck, which reads the
 * live screen and the runner's log. The log sink and the list of secrets belong to the runner
 * rather than to the engine, so checks on them still cover what happened before a restart.
 */
#include "fpsclient/scenario/scenario.h"

#include <cmath>
#include <cstdint>

#include "fpsclient/host/touch.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/engine/snapshot.h"
#include "fpsclient/platform/engine/tap_check.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;

// Log lines and widgets hold texts as they came from servers, broken UTF-8 included: those
// bytes print as U+FFFD instead of ending the run.
std::string Dumped(const Json& value) {
  // The indent of -1 keeps the text on one line. With the library's default handler, dump would
  // throw on a broken byte.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string NoObject(const std::string& path) {
  return "no object " + QuotedText(path);
}

// Six significant digits at most, without trailing zeros: 60.0 gives "60" and 0.3333333 gives
// "0.333333". For messages only; comparisons use the full double.
std::string Number(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%g", v);
  return out;
}

// What the settings store under the key: null when nothing.
Json StoredValue(const engine::StoredSettings& settings, const std::string& key) {
  // Asked first, so that a missing key gives null and cannot be mistaken for a key that holds an
  // empty text or a zero.
  if (!settings.HasKey(key)) return nullptr;
  // An integer answers the same whatever the fallback; a text answers the fallback.
  if (settings.GetInt(key, 0) == settings.GetInt(key, 1)) return settings.GetInt(key);
  return settings.GetString(key);
}

// Whether the log line contains the text, as written or as a terminal shows it without the
// rich-text tags.
bool Holds(const engine::LogEntry& entry, const std::string& text) {
  // The second search finds words that tags split: "<b>Log</b>in" contains "Login" only once its
  // tags are gone.
  return entry.text.find(text) != std::string::npos ||
         engine::StripRichText(entry.text).find(text) != std::string::npos;
}

// A step that could not be done, when there is a reason; later steps make no sense.
StepResult Stopped(std::optional<std::string> why) {
  // Without a reason the result stays that of a step that went well.
  StepResult result;
  if (why) {
    result.stopped = true;
    result.failures.push_back(std::move(*why));
  }
  return result;
}

// The first log line so far that contains the text, as written or as a terminal shows it without
// the rich-text tags.
const engine::LogEntry* LineWith(const ScenarioRunner& runner, const std::string& text) {
  for (auto& entry : runner.logged()) {
    // The pointer leads into the sink's own vector, so use it before anything else is logged: a
    // new line may move the entries.
    if (Holds(entry, text)) return &entry;
  }
  return nullptr;
}

}  // namespace

// ---- running -------------------------------------------------------------------------------

ScenarioRunner::ScenarioRunner(engine::Engine& engine, Relaunch relaunch)
    : engine_(&engine),
      log_(std::make_shared<engine::MemorySink>()),
      relaunch_(std::move(relaunch)) {
  // Goes through AddSink like any other sink, so that a restart attaches the log again too.
  AddSink(log_);
}

void ScenarioRunner::AddSink(std::shared_ptr<engine::LogSink> sink) {
  // Passes a copy of the pointer, since the next line moves it away. The subscription is kept
  // apart from the sink because it ends with its engine, while the sink goes on to the next one.
  attached_.push_back(engine_->log().AddSink(sink));
  sinks_.push_back(std::move(sink));
}

// Searches anew at each call and keeps nothing, so a path stays usable after a scene load or a
// restart, when earlier object pointers would not be.
engine::GameObject* ScenarioRunner::Resolve(const std::string& path) const {
  return FindOnScreen(*engine_, path);
}

std::string ScenarioRunner::Shown(const std::string& path, const std::string& text) const {
  engine::GameObject* o = Resolve(path);
  auto* field = o ? o->GetComponent<engine::InputField>() : nullptr;
  // Text meant for a field that is not there may be a secret typed under a mistaken name.
  const bool secret = !field || field->contentType == engine::InputField::ContentType::Password;
  return secret ? engine::PasswordStars(text) : text;
}

std::optional<std::string> ScenarioRunner::Type(const std::string& path, const std::string& text) {
  // Read before typing: what the typing sets off may change which object the path finds.
  engine::GameObject* o = Resolve(path);
  auto* field = o ? o->GetComponent<engine::InputField>() : nullptr;
  const bool password = field && field->contentType == engine::InputField::ContentType::Password;
  // A text that could not be typed returns here and is not recorded as a secret.
  if (engine::Result<void> typed = TypeInto(*engine_, path, text); !typed) {
    return typed.error().message;
  }
  if (password) Secret("the password typed into " + path, text);
  return std::nullopt;
}

void ScenarioRunner::Secret(const std::string& what, const std::string& value) {
  // An empty text is found in every log line, so keeping it would make each later search for
  // secrets report a leak.
  if (value.empty()) return;
  // Another secret of the same kind and place reads "the second password typed into X".
  const bool counted = what.starts_with("the ");
  int same = 0;
  for (auto& [said, known] : secrets_) {
    // A value already known keeps its first name and uses up no ordinal: the same password typed
    // twice is one secret.
    if (known == value) return;
    // Counts earlier names equal to this one or differing only by an ordinal after "the ". With
    // "the password typed into X" and "the second password typed into X" known, same is 2 and the
    // new one becomes "the third password typed into X".
    same += said == what ||
            (counted && said.starts_with("the ") && said.ends_with(" " + what.substr(4)));
  }
  static constexpr const char* kOrdinals[] = {"second ", "third ", "fourth ", "fifth "};
  std::string said = what;
  if (same > 0 && counted) {
    // Position 4 is just after "the ". The table serves same from 1 to 4 ("second" to "fifth");
    // from 5 on the number is written out, as in "6th".
    said.insert(4, same <= 4 ? kOrdinals[same - 1] : std::to_string(same + 1) + "th ");
  }
  secrets_.emplace_back(std::move(said), value);
}

// ---- checking expectations -----------------------------------------------------------------

using Failure = ExpectationCheck::Failure;

Failure ExpectationCheck::operator()(const expect::Text& e) const {
  engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  const std::string name = QuotedText(e.object);
  std::string actual;
  // A text widget goes before an input field when the object has both.
  if (auto* t = o->GetComponent<engine::Text>()) {
    actual = t->text;
  } else if (auto* f = o->GetComponent<engine::InputField>()) {
    actual = f->text;
  } else {
    return name + " has no text widget or input field";
  }
  if (actual == e.value) return std::nullopt;
  return name + " reads " + QuotedText(actual) + ", expected " + QuotedText(e.value);
}

Failure ExpectationCheck::operator()(const expect::Active& e) const {
  engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  const bool visible = engine::IsVisible(*o);
  if (visible == e.value) return std::nullopt;
  return QuotedText(e.object) +
         (visible ? " is visible, expected hidden"
                  : " is hidden (" + engine::CheckTap(*o).Why() + "), expected visible");
}

Failure ExpectationCheck::operator()(const expect::Interactable& e) const {
  engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  const std::string name = QuotedText(e.object);
  // Stays empty until a widget is found, which tells "not interactable" from "nothing to interact
  // with". The three tests are not exclusive: on an object with several of these widgets the last
  // one found decides.
  std::optional<bool> actual;
  if (auto* b = o->GetComponent<engine::Button>()) actual = b->interactable;
  if (auto* f = o->GetComponent<engine::InputField>()) actual = f->interactable;
  if (auto* t = o->GetComponent<engine::Toggle>()) actual = t->interactable;
  if (!actual) return name + " is not a button, input field or toggle";
  if (*actual == e.value) return std::nullopt;
  return name + (*actual ? " is interactable" : " is not interactable") + ", expected " +
         (*actual ? "not" : "interactable");
}

Failure ExpectationCheck::operator()(const expect::Children& e) const {
  engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  // Counts direct children by their own active flag, so a hidden parent does not lower the number.
  // Children waiting to be destroyed are still in the list and are left out.
  std::int64_t active = 0;
  for (auto& child : o->children())
    active += child->activeSelf() && !child->pendingDestroy();
  if (active == e.value) return std::nullopt;
  return QuotedText(e.object) + " has " + std::to_string(active) + " active children, expected " +
         std::to_string(e.value);
}

Failure ExpectationCheck::operator()(const expect::Height& e) const {
  engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  const double height = o->rect.sizeDelta.y;
  // Compared with a tolerance because layout values come out of floating-point arithmetic:
  // 100.0004 passes for 100, 100.002 does not. A NaN fails, as any comparison with it is false.
  if (std::fabs(height - e.value) < 1e-3) return std::nullopt;
  return QuotedText(e.object) + " is " + Number(height) + " high, expected " +
         WrittenNumber(e.value).dump();
}

Failure ExpectationCheck::operator()(const expect::Alpha& e) const {
  engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  const std::string name = QuotedText(e.object);
  auto* group = o->GetComponent<engine::CanvasGroup>();
  if (!group) return name + " has no canvas group";
  // The same tolerance lets a 0.3 that went through a float, about 0.30000001, equal the 0.3 of
  // the file.
  if (std::fabs(group->alpha - e.value) < 1e-3) return std::nullopt;
  return name + " has alpha " + Number(group->alpha) + ", expected " +
         WrittenNumber(e.value).dump();
}

Failure ExpectationCheck::operator()(const expect::X& e) const {
  engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  // Takes the rectangle after layout, unlike the height check, which reads the object's own
  // sizeDelta.
  const double x = engine::ResolvedRect(*o).x;
  if (std::fabs(x - e.value) < 1e-3) return std::nullopt;
  return QuotedText(e.object) + " is at x " + Number(x) + ", expected " +
         WrittenNumber(e.value).dump();
}

Failure ExpectationCheck::operator()(const expect::Log& e) const {
  // Each text needs a line, but not the same one. The first text missing ends the check, so later
  // ones go unreported.
  for (auto& text : e.texts) {
    if (!LineWith(runner, text)) return "no log line contains " + QuotedText(text);
  }
  return std::nullopt;
}

Failure ExpectationCheck::operator()(const expect::NoLog& e) const {
  for (auto& text : e.texts) {
    if (const engine::LogEntry* hit = LineWith(runner, text)) {
      return "a log line contains " + QuotedText(text) + ": " + engine::StripRichText(hit->text);
    }
  }
  return std::nullopt;
}

std::string ScenarioRunner::Describe(const ScenarioStep& step) const {
  // Built from the step and then masked in place, before the text is cut, so that no part of a
  // password survives in the shortened line. Which typed texts are masked depends on the screen at
  // the time of the call: a field not on it yet gives stars.
  Json written = WrittenStep(step);
  if (auto* type = std::get_if<steps::Type>(&step)) {
    for (auto& [field, text] : type->fields)
      written["type"][field] = Shown(field, text);
  }
  // The passwords given to the operator's API are as secret as the typed ones.
  if (auto* registered = std::get_if<steps::ApiRegister>(&step)) {
    written["apiRegister"]["password"] = engine::PasswordStars(registered->password);
  }
  if (auto* matches = std::get_if<steps::ApiMatches>(&step)) {
    for (auto& [phone, password] : matches->players)
      written["apiMatches"]["players"][phone] = engine::PasswordStars(password);
  }
  std::string text = written.dump();
  // Counted in bytes: 100 stay as they are, 101 become 97 and three dots, 100 again.
  if (text.size() > 100) text = text.substr(0, 97) + "...";
  return text;
}

StepResult ScenarioRunner::Run(const ScenarioStep& step) {
  // Begin may already have the result, in which case no frame is run at all.
  std::optional<StepResult> result = Begin(step);
  while (!result) {
    engine_->WaitForNextFrame();
    engine_->Frame();
    result = Advance();
  }
  return std::move(*result);
}

std::optional<StepResult> ScenarioRunner::Begin(const ScenarioStep& step) {
  // Drops a wait left by an earlier step. After the visit, a filled wait_ can then only come from
  // this step's Do.
  wait_.reset();
  StepResult result = std::visit(
      [&](auto& s) {
        using Step = std::decay_t<decltype(s)>;
        // Decided at compile time because the server kinds have no Do: an ordinary if would not
        // compile for them.
        if constexpr (OnTheServers<Step>) {
          if (!servers_) {
            return Stopped("\"" + std::string(Step::kName) +
                           "\" needs the run's own local backend (fpsclient run --local-backend)");
          }
          return servers_->Run(step, *this);
        } else {
          return Do(s);
        }
      },
      step);
  if (!wait_) return result;
  // What Do found is kept with the wait and handed out when it ends. The check that follows at
  // once lets {"frames": 0}, or an idle step on an idle engine, finish without a frame.
  wait_->result = std::move(result);
  return Check();
}

std::optional<StepResult> ScenarioRunner::Advance() {
  if (!wait_) return std::nullopt;
  // Only frames are counted here; the other waits read the engine's clock or state. For {"frames":
  // 2} the check in Begin sees 2, the first Advance 1, and the second 0, which ends the step.
  if (wait_->until == Wait::Until::Frames) --wait_->frames;
  return Check();
}

std::optional<StepResult> ScenarioRunner::Check() {
  // Needs a wait in wait_: Begin and Advance both make sure of it before calling.
  Wait& wait = *wait_;
  bool over = false, outOfTime = false;
  switch (wait.until) {
    case Wait::Until::Frames:
      over = wait.frames <= 0;
      break;
    case Wait::Until::Time:
      over = engine_->time() >= wait.time;
      break;
    case Wait::Until::Idle:
      over = engine_->Idle(kIdleHorizon) || engine_->time() >= wait.time;
      break;
  }
  // A frame wait sets no deadline, so it must not be compared with one. A condition met in this
  // frame counts even if the wall time has run out too.
  if (!over && wait.until != Wait::Until::Frames) {
    outOfTime = std::chrono::steady_clock::now() > wait.deadline;
  }
  if (!over && !outOfTime) return std::nullopt;
  // Moved out before wait_ is reset, because wait refers to the object that the reset destroys.
  StepResult result = std::move(wait.result);
  if (wait.until == Wait::Until::Time && outOfTime) result.note = "ran out of wall time";
  // Asks again whether the engine is idle, since over is also true when the game time ran out.
  // Running out leaves a note, not a failure, so the step itself does not fail for it.
  if (wait.until == Wait::Until::Idle && !engine_->Idle(kIdleHorizon)) {
    result.note = "still busy after " + Number(kIdleGameSeconds) + " s of game time";
  }
  wait_.reset();
  return result;
}

namespace {

std::chrono::steady_clock::time_point WallDeadline(double seconds) {
  // The cast is needed because a duration in floating-point seconds does not convert to the
  // clock's whole ticks by itself.
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(seconds));
}

}  // namespace

StepResult ScenarioRunner::Do(const steps::Load& step) {
  // A refused load returns before any wait is set, so the step is answered at once.
  if (!engine_->LoadScene(step.scene)) {
    return Stopped("no scene " + WrittenStep(step)["load"].dump() + " in the build");
  }
  // The scene replaces the old one at the end of this frame and starts in the next.
  wait_.emplace(Wait{}).frames = 2;
  return {};
}

StepResult ScenarioRunner::Do(const steps::Type& step) {
  for (auto& [field, text] : step.fields) {
    // Fields are typed in order, and the first that refuses ends the step; those before it keep
    // their new text.
    if (auto why = Type(field, text)) return Stopped(std::move(why));
  }
  return {};
}

StepResult ScenarioRunner::Do(const steps::Tap& step) {
  if (engine::Result<void> tapped = TapOn(*engine_, step.object); !tapped) {
    return Stopped(tapped.error().message);
  }
  return {};
}

StepResult ScenarioRunner::Do(const steps::Frames& step) {
  wait_.emplace(Wait{}).frames = step.count;
  return {};
}

// Bounded in wall time as engine::RunSeconds is.
StepResult ScenarioRunner::Do(const steps::Seconds& step) {
  Wait& wait = wait_.emplace(Wait{});
  wait.until = Wait::Until::Time;
  // The small margin absorbs rounding in the summed clock: ten frames of 0.1 add up to
  // 0.9999999999999999, and {"seconds": 1} would otherwise run an eleventh.
  wait.time = engine_->time() + step.seconds - 1e-9;
  // A fixed bound, whatever number of seconds the step asks for.
  wait.deadline = WallDeadline(120);
  return {};
}

StepResult ScenarioRunner::Do(const steps::Idle&) {
  Wait& wait = wait_.emplace(Wait{});
  wait.until = Wait::Until::Idle;
  // Here time is the latest moment to give up, not one to reach: the wait ends earlier when the
  // engine falls idle.
  wait.time = engine_->time() + kIdleGameSeconds;
  // A request under way may use its whole time-out before the engine can be idle, so the bound
  // grows with it: a time-out of 20 s gives 50 s.
  wait.deadline = WallDeadline(engine_->deployment().httpTimeoutSeconds + 30);
  return {};
}

StepResult ScenarioRunner::Do(const steps::Setting& step) {
  StepResult result;
  for (auto& [key, value] : step.values) {
    engine::Result<void> stored;
    if (auto* text = std::get_if<std::string>(&value)) {
      stored = engine_->settings().SetString(key, *text);
    } else if (auto* number = std::get_if<int>(&value)) {
      stored = engine_->settings().SetInt(key, *number);
    } else {
      // The remaining alternative is monostate, written as null in the file.
      stored = engine_->settings().DeleteKey(key);
    }
    // A key that cannot be stored does not keep the others from being stored, and does not stop
    // the scenario.
    if (!stored) result.failures.push_back(stored.error().message);
  }
  return result;
}

StepResult ScenarioRunner::Do(const steps::Orientation& step) {
  engine::Input::SetDeviceOrientation(step.orientation);
  return {};
}

StepResult ScenarioRunner::Do(const steps::Expect& step) {
  StepResult result;
  for (auto& e : step.expectations) {
    // Goes through all expectations even after a failure, so one run shows everything that
    // differs.
    if (auto failure = std::visit(ExpectationCheck{*this}, e)) {
      result.failures.push_back(std::move(*failure));
    }
  }
  return result;
}

StepResult ScenarioRunner::Do(const steps::Restart&) {
  if (!relaunch_) return Stopped("the game cannot be restarted here");
  // The subscriptions belong to the engine that relaunch_ is about to end, so they are released
  // while it still exists.
  attached_.clear();
  engine::Engine* next = relaunch_();
  if (!next) return Stopped("the game did not start again");
  // Must come before the loop, which attaches the sinks to the log of engine_.
  engine_ = next;
  for (auto& sink : sinks_)
    attached_.push_back(engine_->log().AddSink(sink));
  return {};
}

StepResult ScenarioRunner::Do(const steps::Snapshot&) {
  StepResult result;
  result.snapshot = engine::Snapshot(*engine_);
  return result;
}

StepResult ScenarioRunner::Do(const steps::Say&) {
  return {};
}

StepResult ScenarioRunner::Do(const steps::Stored& step) {
  StepResult result;
  // Compares in JSON form, where an absent key and a wanted null are equal and types matter: a
  // stored text "5" does not match a wanted 5. Kept in a variable because items() only refers to
  // it and must not outlive it.
  const Json written = WrittenStep(step);
  for (auto& [key, wanted] : written["stored"].items()) {
    const Json stored = StoredValue(engine_->settings(), key);
    const std::string said =
        QuotedText(key) + (stored.is_null() ? " is not stored" : " stores " + Dumped(stored));
    if (stored == wanted) {
      result.held.push_back(said);
    } else {
      result.failures.push_back(said + ", expected " +
                                (wanted.is_null() ? "none" : Dumped(wanted)));
    }
  }
  return result;
}

StepResult ScenarioRunner::Do(const steps::LogCount& step) {
  StepResult result;
  for (auto& [text, wanted] : step.counts) {
    // Counts lines, not occurrences: a line that has the text twice adds one.
    int lines = 0;
    for (auto& entry : log_->entries)
      lines += Holds(entry, text);
    const std::string said = std::to_string(lines) +
                             (lines == 1 ? " log line contains " : " log lines contain ") +
                             QuotedText(text);
    if (lines == wanted) {
      result.held.push_back(said);
    } else {
      result.failures.push_back(said + ", expected " + std::to_string(wanted));
    }
  }
  return result;
}

StepResult ScenarioRunner::Do(const steps::NoSecretInLog&) {
  // Works on a copy, so the servers' secrets are asked for at each such step and never pile up in
  // secrets_.
  std::vector<std::pair<std::string, std::string>> secrets = secrets_;
  if (servers_) {
    // Secrets() returns a vector by value, which lives until the loop ends, so its entries can be
    // moved out.
    for (auto& secret : servers_->Secrets())
      secrets.push_back(std::move(secret));
  }
  StepResult result;
  for (auto& [what, value] : secrets) {
    // Searches the whole log, including lines written before the value was recorded as a secret,
    // such as those logged during the typing itself.
    bool shown = false;
    for (auto& entry : log_->entries)
      shown = shown || entry.text.find(value) != std::string::npos;
    // The secret itself is never repeated, not even in the failure.
    (shown ? result.failures : result.held)
        .push_back(std::string(shown ? "a log line shows " : "no log line shows ") + what +
                   " in the clear");
  }
  return result;
}

}  // namespace fpsclient
