/*
 * Turns the callbacks of a scenario run into rich-text lines for a terminal. Before words what a
 * step is about to do by visiting it with Action; After prints what came of it: a note, a screen,
 * verdicts. A screen starts as a JSON snapshot, which Collect walks into a Seen and Screen lays
 * out as text. Output ends in Terminal::Put, whose mutex keeps the run, the client's log and the
 * backend from mixing. Verdict adds up failures over the whole run for End to read, and Begin must
 * come before the steps for the client's log to show.
 */
#include "demo_printer.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/snapshot.h"

namespace fpsclient {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMessagePopup = "loginErrorPopup";
constexpr const char* kMessageText = "loginPromptText";
constexpr const char* kLoadingPopup = "loadingPopup";

// The indent goes in front and again after each newline: "a\nb" with four spaces gives "    a\n
// b". Empty text gives the indent alone.
std::string Indented(const std::string& text, const std::string& indent) {
  std::string out = indent;
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

// A node that is only a text: no button, no field, no children.
bool IsPlainText(const Json& node) {
  return node.contains("text") && !node.contains("button") && !node.contains("children");
}

// Filled by Collect over the objects of all scenes, so one Seen describes the whole snapshot; if
// several message texts turn up, the last one stays.
struct Seen {
  std::vector<std::string> texts;
  std::vector<std::string> buttons;
  std::string message;
  bool loading = false;
};

// Walks depth first. The message popup and buttons end the walk at their node, so their inner
// texts never reach texts; the loading popup only sets its flag and is walked on like any other
// node.
void Collect(const Json& node, Seen& screen) {
  const std::string name = node.value("name", "");
  if (name == kLoadingPopup) screen.loading = true;
  if (name == kMessagePopup) {
    for (auto& child : node.value("children", Json::array())) {
      if (child.value("name", "") == kMessageText) screen.message = child.value("text", "");
    }
    return;
  }
  if (node.contains("button")) {
    screen.buttons.push_back(name);
    return;
  }
  const Json children = node.value("children", Json::array());
  // A row of texts (a match of the list) reads best on one line.
  const bool row = children.size() > 1 && !node.contains("text") &&
                   std::all_of(children.begin(), children.end(), IsPlainText);
  // Needs at least two children, all plain texts, under a node without a text of its own: node
  // "m1" over "A" and "B" becomes "m1  A | B". A single child is listed under its own name
  // instead.
  if (row) {
    std::string line = name + "  ";
    for (std::size_t i = 0; i < children.size(); ++i) {
      line += (i ? " | " : "") + children[i].value("text", "");
    }
    screen.texts.push_back(line);
    return;
  }
  // The contains test has to come first, since indexing a const JSON object by an absent key is
  // undefined. dump() adds quotes and escapes newlines, so a text stays on one line.
  if (node.contains("text") && !node["text"].get<std::string>().empty()) {
    screen.texts.push_back(name + "  " + node["text"].dump());
  }
  for (auto& child : children)
    Collect(child, screen);
}

// Seconds as a person writes them: 4, 0.5.
std::string Seconds(double s) {
  // %g drops trailing zeros, where std::to_string would print 4 as 4.000000; its six significant
  // digits fit easily in the buffer.
  char out[32];
  std::snprintf(out, sizeof out, "%g", s);
  return out;
}

// An expectation as the demo says it holds.
std::string Said(const std::string& key, const Json& value) {
  if (key == "log") return "log has " + value.dump();
  if (key == "nolog") return "log has no " + value.dump();
  return key + " = " + value.dump();
}

// What the player, the game or another phone does in a step, as the demo tells it; nothing for
// time passing, and for the steps that speak through their verdicts after they ran.
struct Action {
  using Said = std::optional<std::string>;
  const ScenarioRunner& runner;
  const ScenarioStep& step;

  Said operator()(const steps::Load&) const {
    return "load scene " + WrittenStep(step)["load"].dump();
  }
  // Prints what runner.Shown returns for the field, not the raw text of the step; keep it that way
  // when changing the wording.
  Said operator()(const steps::Type& s) const {
    std::string shown;
    for (auto& [field, text] : s.fields)
      shown += (shown.empty() ? "" : ", ") + field + " " + Json(runner.Shown(field, text)).dump();
    return "type " + shown;
  }
  Said operator()(const steps::TypeTextedCode& s) const {
    std::string shown;
    for (auto& [field, phone] : s.fields)
      shown += (shown.empty() ? "" : ", ") + field + " the code texted to " + phone;
    return "type " + shown;
  }
  Said operator()(const steps::TypeMailedKey& s) const {
    std::string shown;
    for (auto& [field, address] : s.fields)
      shown += (shown.empty() ? "" : ", ") + field + " the key mailed to " + address;
    return "type " + shown;
  }
  Said operator()(const steps::Tap& s) const { return "tap " + s.object; }
  Said operator()(const steps::Seconds& s) const { return "wait " + Seconds(s.seconds) + " s"; }
  Said operator()(const steps::Restart&) const { return "the game stops and starts again"; }
  Said operator()(const steps::NickName& s) const {
    return "signed in to the networking service as " + s.name;
  }
  Said operator()(const steps::Trigger& s) const {
    return "a collider tagged " + s.tag + " enters the trigger of " + s.object;
  }
  Said operator()(const steps::Kill& s) const {
    return s.by + " kills the player with gun " + std::to_string(s.gun);
  }
  // Time passing; a screen shows after its step.
  Said operator()(const steps::Idle&) const { return std::nullopt; }
  Said operator()(const steps::Frames&) const { return std::nullopt; }
  Said operator()(const steps::Expect&) const { return std::nullopt; }
  Said operator()(const steps::Snapshot&) const { return std::nullopt; }
  // The checks and the backend's side: their verdicts say what they did.
  Said operator()(const steps::Stored&) const { return std::nullopt; }
  Said operator()(const steps::LogCount&) const { return std::nullopt; }
  Said operator()(const steps::NoSecretInLog&) const { return std::nullopt; }
  Said operator()(const steps::Purchases&) const { return std::nullopt; }
  Said operator()(const steps::ApiRegister&) const { return std::nullopt; }
  Said operator()(const steps::ApiMatches&) const { return std::nullopt; }
  Said operator()(const steps::CreditWallet&) const { return std::nullopt; }
  Said operator()(const steps::Activate&) const { return std::nullopt; }
  Said operator()(const steps::Ban&) const { return std::nullopt; }
  Said operator()(const steps::Unban&) const { return std::nullopt; }
  Said operator()(const steps::ReplyTicket&) const { return std::nullopt; }
  Said operator()(const steps::Wallets&) const { return std::nullopt; }
  Said operator()(const steps::Mailed&) const { return std::nullopt; }
  // Any other step as the file has it.
  template <class Step>
  Said operator()(const Step&) const {
    // Overload resolution prefers the exact overloads above, so a new step type lands here and
    // gets printed; one that should stay silent needs its own overload returning nullopt.
    return runner.Describe(step);
  }
};

}  // namespace

// The printer of every line: the demo's own, the client's log and the backend's console.
class DemoPrinter::Terminal : public engine::LogSink {
 public:
  explicit Terminal(std::FILE* out) : terminal_(out) {}

  // A line of the client's log, indented under the step that caused it.
  void Write(const engine::LogEntry& entry) override {
    // The level becomes a word in front of the text, before indenting, so only the first line of a
    // longer entry carries it; a normal entry gets none.
    std::string level;
    if (entry.level == engine::LogLevel::Warning) level = "<color=yellow>warning:</color> ";
    if (entry.level == engine::LogLevel::Error) level = "<color=red>error:</color> ";
    Put(Indented(level + entry.text, "    "));
  }
  void Put(const std::string& richText) {
    // Held for the whole text, so a block of several lines comes out unbroken. Write must not lock
    // as well: it calls Put, and std::mutex is not recursive.
    std::lock_guard lock(mutex_);
    terminal_.Write({engine::LogLevel::Normal, richText});
  }

 private:
  std::mutex mutex_;
  engine::TerminalSink terminal_;
};

// Shared because Begin hands the same Terminal to the runner as a log sink, which puts both under
// one mutex. make_shared needs the complete class, so this constructor has to stay below it.
DemoPrinter::DemoPrinter(std::FILE* out) : terminal_(std::make_shared<Terminal>(out)) {}

DemoPrinter::~DemoPrinter() = default;

void DemoPrinter::Line(const std::string& richText) {
  terminal_->Put(richText);
}

void DemoPrinter::Backend(const std::string& line) {
  Line("<color=grey>    backend | " + line + "</color>");
}

// The only place that counts failures; a step with three failed checks adds three.
void DemoPrinter::Verdict(bool ok, const std::string& what) {
  Line(ok ? "  <color=green>ok</color>  " + what : "  <color=red><b>FAILED</b></color>  " + what);
  failures_ += ok ? 0 : 1;
}

void DemoPrinter::Begin(ScenarioRunner& runner) {
  runner.AddSink(terminal_);
}

void DemoPrinter::File(const ScenarioFile& file, int number) {
  const std::string& title = file.scenario.title.empty() ? file.path : file.scenario.title;
  Line("\n<color=cyan><b>== " + std::to_string(number) + ". " + title + " ==</b></color>");
}

void DemoPrinter::Before(const ScenarioStep& step, int, ScenarioRunner& runner) {
  // Handled ahead of the visit, where the generic overload of Action would print the step's
  // description instead of its bare text.
  if (auto* say = std::get_if<steps::Say>(&step)) return Line("  <i>" + say->text + "</i>");
  if (auto action = std::visit(Action{runner, step}, step)) Line("  <b>></b> " + *action);
}

void DemoPrinter::After(const ScenarioStep& step, int, const StepResult& result,
                        ScenarioRunner& runner) {
  if (!result.note.empty()) Line("  <color=yellow>note</color> " + result.note);
  // Stays set once any step has stopped the run, for the closing line in End.
  stopped_ = stopped_ || result.stopped;
  if (auto* expect = std::get_if<steps::Expect>(&step)) {
    Screen(engine::Snapshot(runner.engine()));
    // A verdict per expectation, by the runner's own check: the step's failures do not say which
    // of them held.
    const Json written = WrittenStep(*expect)["expect"];
    auto entry = written.begin();
    for (const Expectation& e : expect->expectations) {
      const ExpectationCheck::Failure failure = std::visit(ExpectationCheck{runner}, e);
      Verdict(!failure, failure ? *failure : Said(entry.key(), entry.value()));
      ++entry;
    }
    // Leaves before the loops over held and failures, which would print and count this step's
    // results a second time.
    return;
  }
  if (result.snapshot) Screen(*result.snapshot);
  for (auto& check : result.held)
    Verdict(true, check);
  for (auto& failure : result.failures)
    Verdict(false, failure);
}

void DemoPrinter::End(int) {
  if (failures_ == 0) {
    Line("\n<color=green><b>demo passed</b></color>: every step showed what it should");
  } else {
    // With two failures and a stopped run this reads "demo failed: 2 check(s) did not hold; the
    // rest was skipped".
    Line("\n<color=red><b>demo failed</b></color>: " + std::to_string(failures_) +
         " check(s) did not hold" + (stopped_ ? "; the rest was skipped" : ""));
  }
}

// Builds the whole block in one string and prints it with a single Line, so no log or backend line
// can land in the middle. Without scenes the heading has no name after it.
void DemoPrinter::Screen(const Json& snapshot) {
  Seen screen;
  const Json scenes = snapshot.value("scenes", Json::array());
  for (auto& scene : scenes) {
    for (auto& object : scene.value("objects", Json::array()))
      Collect(object, screen);
  }
  // The first scene is the one on the screen; the others hold objects kept across scenes.
  std::string out = "  <b>screen</b> " + (scenes.empty() ? "" : scenes[0].value("name", ""));
  for (auto& t : screen.texts)
    out += "\n    " + t;
  if (!screen.buttons.empty()) {
    out += "\n    buttons:";
    for (auto& b : screen.buttons)
      out += " " + b;
  }
  // An empty message counts as no message, whether the popup is absent or its text is blank.
  if (!screen.message.empty()) {
    out += "\n  <b>message</b> <color=yellow>" + Json(screen.message).dump() + "</color>";
  }
  if (screen.loading) out += "\n  <i>(the loading popup is up)</i>";
  Line(out);
}

}  // namespace fpsclient
