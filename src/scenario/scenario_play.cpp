/*
 * Plays scenario files step by step against a runner and reports the outcome, either as coloured
 * text or as one JSON document. ReadScenarioFiles parses every file before anything runs;
 * ScenarioPlay then keeps its place in files and steps between calls of Continue. Continue returns
 * true when a step needs more frames, and the caller has to run an engine frame before calling
 * again. The report gets Begin once, File per file, Before and After around each step, and End
 * with the exit code, which is left out when a file's fixtures fail. A stopped step ends the whole
 * play, while a plain failure only turns the exit code to 1.
 */
#include "fpsclient/scenario/scenario_play.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/snapshot.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;

// Log lines and widgets hold texts as they came from servers, broken UTF-8 included: those bytes
// print as U+FFFD instead of ending the run.
std::string Dumped(const Json& value) {
  // Indent -1 keeps the document on one line, and false leaves non-ASCII text unescaped. Without
  // the last argument dump() throws on broken UTF-8.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

engine::Result<ScenarioFile> ReadScenarioFile(const std::string& path) {
  const engine::Result<std::string> text = engine::ReadLocalFile(path, engine::kScenarioFileLimit);
  if (!text) return text.error();
  // Puts the path before a parse error's message and keeps its code, so that one bad file among
  // several can be told apart.
  auto named = [&](const engine::Error& e) {
    return engine::Error{e.code, path + ": " + e.message};
  };
  auto scenario = Scenario::Parse(*text);
  if (!scenario) return named(scenario.error());
  return ScenarioFile{path, std::move(*scenario)};
}

// Writes while the play goes on, so a run that breaks off still shows the steps up to there.
class Text : public ScenarioReport {
 public:
  Text(std::FILE* out, bool severalFiles) : out_(out), printer_(out), severalFiles_(severalFiles) {}

  void Begin(ScenarioRunner& runner) override {
    // The log goes to the same stream, so its lines appear between those of the steps that caused
    // them.
    runner.AddSink(std::make_shared<engine::TerminalSink>(out_));
  }
  void File(const ScenarioFile& file, int) override {
    file_ = file.path;
    if (severalFiles_) {
      Say("<b>== " + file.path + " ==</b>" +
          (file.scenario.title.empty() ? "" : " " + file.scenario.title));
    }
  }
  void Before(const ScenarioStep& step, int number, ScenarioRunner& runner) override {
    Say("<b>step " + std::to_string(number) + "</b> " + runner.Describe(step));
  }
  void After(const ScenarioStep&, int number, const StepResult& result, ScenarioRunner&) override {
    ++ran_;
    // Printed as it stands: a screen's texts keep their rich-text tags.
    if (result.snapshot) std::fputs(engine::SnapshotText(*result.snapshot).c_str(), out_);
    if (!result.note.empty()) Say("<color=yellow>note</color> " + result.note);
    for (auto& check : result.held)
      Say("<color=green>ok</color> " + check);
    // With several files a label is like "a.json step 3", otherwise "step 3", as step numbers
    // start again in each file.
    const std::string label = (severalFiles_ ? file_ + " " : "") + "step " + std::to_string(number);
    for (auto& failure : result.failures) {
      Say("<color=red><b>failed</b></color> " + label + ": " + failure);
      if (first_.empty()) first_ = label;
      // Counts failures, not steps: a step with two failed checks adds 2, while ran_ grows by 1.
      ++failures_;
    }
  }
  void End(int exitCode) override {
    if (exitCode == 0) {
      Say("<color=green><b>passed</b></color>: " + std::to_string(ran_) + " steps");
    } else {
      Say("<color=red><b>failed</b></color>: " + std::to_string(failures_) +
          " failure(s), the first in " + first_);
    }
    std::fflush(out_);
  }

 private:
  void Say(const std::string& richText) { printer_.Write({engine::LogLevel::Normal, richText}); }

  std::FILE* out_;
  engine::TerminalSink printer_;  // the runner's own lines, coloured like the log's
  bool severalFiles_;
  std::string file_;
  std::string first_;  // where the first failure was
  int ran_ = 0;
  int failures_ = 0;
};

// Collects everything and prints it in End alone, so a play that ends without End prints no
// document.
class Document : public ScenarioReport {
 public:
  Document(std::FILE* out, bool severalFiles) : out_(out), severalFiles_(severalFiles) {}

  void Begin(ScenarioRunner& runner) override {
    // The game's start, before the first step: a damaged settings file kept aside, for one.
    Lines(runner, 0);
  }
  void File(const ScenarioFile& file, int) override { file_ = file.path; }
  void Before(const ScenarioStep&, int, ScenarioRunner&) override {}
  void After(const ScenarioStep&, int number, const StepResult& result,
             ScenarioRunner& runner) override {
    ++ran_;
    // Taken once the step is finished, so lines logged in the frames it waited for carry its
    // number. Lines logged while a file's settings are applied fall to the next step that
    // finishes.
    Lines(runner, number);
    for (auto& failure : result.failures)
      failures_.push_back(Entry(number, {{"message", failure}}));
    if (result.snapshot) snapshots_.push_back(Entry(number, {{"screen", *result.snapshot}}));
    if (!result.note.empty()) notes_.push_back(Entry(number, {{"text", result.note}}));
    for (auto& check : result.held)
      held_.push_back(Entry(number, {{"text", check}}));
  }
  void End(int exitCode) override {
    const Json doc = {
        {"ok", exitCode == 0},     {"exitCode", exitCode},  {"steps", ran_},   {"log", log_},
        {"snapshots", snapshots_}, {"failures", failures_}, {"notes", notes_}, {"held", held_}};
    std::fprintf(out_, "%s\n", Dumped(doc).c_str());
    std::fflush(out_);
  }

 private:
  // Adds where an entry belongs to its own members: Entry(3, {{"message", "x"}}) holds step 3 and
  // message x, plus the file when several are played. Before the first File call there is no path,
  // so the start's lines have none.
  Json Entry(int step, Json members) const {
    Json entry = Json::object();
    if (severalFiles_ && !file_.empty()) entry["file"] = file_;
    entry["step"] = step;
    for (auto& [key, value] : members.items())
      entry[key] = value;
    return entry;
  }
  void Lines(const ScenarioRunner& runner, int step) {
    for (std::size_t i = firstLine_; i < runner.logged().size(); ++i) {
      const engine::LogEntry& entry = runner.logged()[i];
      log_.push_back(
          Entry(step, {{"level", engine::LogLevelName(entry.level)}, {"text", entry.text}}));
    }
    firstLine_ = runner.logged().size();
  }

  std::FILE* out_;
  bool severalFiles_;
  std::string file_;
  std::size_t firstLine_ = 0;
  int ran_ = 0;
  // Set to arrays at once because a default Json is null: an empty list prints as [] this way.
  Json log_ = Json::array(), snapshots_ = Json::array(), failures_ = Json::array(),
       notes_ = Json::array(), held_ = Json::array();
};

}  // namespace

engine::Result<std::vector<ScenarioFile>> ReadScenarioFiles(const std::string& path) {
  std::error_code error;
  // A path that does not exist is no directory either, so it goes on to ReadScenarioFile, whose
  // error is returned.
  if (!std::filesystem::is_directory(path, error)) {
    auto file = ReadScenarioFile(path);
    if (!file) return file.error();
    return std::vector<ScenarioFile>{std::move(*file)};
  }
  std::vector<std::string> paths;
  for (auto& entry : std::filesystem::directory_iterator(path, error)) {
    // Looks in this directory only, not below it. The extension is compared exactly, so "a.JSON"
    // is passed over, as is a directory named "a.json".
    if (entry.path().extension() == ".json" && !entry.is_directory(error)) {
      paths.push_back(entry.path().string());
    }
  }
  // Asked before the empty test: a directory that cannot be opened yields no entries, and would
  // otherwise be reported as holding no scenario.
  if (error) return engine::Error{engine::ErrorCode::Io, path + ": " + error.message()};
  if (paths.empty()) {
    return engine::Error{engine::ErrorCode::Missing, path + " holds no scenario file (*.json)"};
  }
  // The order of directory entries is unspecified. Sorting makes runs repeatable, but by text:
  // "10.json" comes before "2.json".
  std::sort(paths.begin(), paths.end());
  std::vector<ScenarioFile> files;
  for (auto& p : paths) {
    auto file = ReadScenarioFile(p);
    // One unreadable file refuses the whole list, before any step has run.
    if (!file) return file.error();
    files.push_back(std::move(*file));
  }
  return files;
}

std::unique_ptr<ScenarioReport> TextReport(std::FILE* out, bool severalFiles) {
  return std::make_unique<Text>(out, severalFiles);
}

std::unique_ptr<ScenarioReport> JsonReport(std::FILE* out, bool severalFiles) {
  return std::make_unique<Document>(out, severalFiles);
}

ScenarioPlay::ScenarioPlay(ScenarioRunner& runner, const std::vector<ScenarioFile>& files,
                           ScenarioReport& report, ScenarioFixtures fixtures)
    : runner_(runner), files_(files), report_(report), fixtures_(std::move(fixtures)) {}

// Prepares files_[file_]: fixtures first, then settings, then the report's File. On false, result_
// holds the error and the report has not heard of the file.
bool ScenarioPlay::BeginFile() {
  const ScenarioFile& file = files_[file_];
  const int number = static_cast<int>(file_ + 1);
  const std::string named = file.path.empty() ? "" : file.path + ": ";
  // When a fixtures function was given it is called for every file begun, those without fixtures
  // included.
  if (fixtures_) {
    if (auto set = fixtures_(file, number); !set) {
      result_ = engine::Error{set.error().code, named + set.error().message};
      return false;
    }
  } else if (!file.scenario.fixtures.empty()) {
    // Playing on would test against servers that lack the data, so the play ends here, naming the
    // first fixture asked for.
    result_ = engine::Error{engine::ErrorCode::Missing,
                            named + "given." + file.scenario.fixtures.begin().key() +
                                ": fixtures on servers need a program that seeds them"};
    return false;
  }
  if (!file.scenario.settings.values.empty()) runner_.Run(file.scenario.settings);
  report_.File(file, number);
  fileBegun_ = true;
  step_ = 0;
  return true;
}

void ScenarioPlay::After(const StepResult& result) {
  // step_ was already moved on when the step began, so it is the step's number from 1: step 3 is
  // steps[2].
  const ScenarioStep& step = files_[file_].scenario.steps[static_cast<std::size_t>(step_ - 1)];
  report_.After(step, step_, result, runner_);
  // Once set it stays, so later steps that pass do not hide an earlier failure.
  failed_ = failed_ || !result.failures.empty();
  // Later steps, and later files, count on what this one could not do.
  stopped_ = result.stopped;
}

// Runs as many steps as it can in one call and returns true only while a step is waiting. False
// means the play is over; further calls then do nothing.
bool ScenarioPlay::Continue() {
  if (over_) return false;
  if (!begun_) {
    begun_ = true;
    report_.Begin(runner_);
  }
  // A step begun in an earlier call has to be finished and reported before the next one starts.
  if (runner_.Waiting()) {
    std::optional<StepResult> result = runner_.Advance();
    if (!result) return true;
    After(*result);
  }
  while (!stopped_ && file_ < files_.size()) {
    if (!fileBegun_ && !BeginFile()) {
      over_ = true;  // the report has no End
      return false;
    }
    const std::vector<ScenarioStep>& steps = files_[file_].scenario.steps;
    // Also true at once for a file without steps, which is begun and then passed over.
    if (static_cast<std::size_t>(step_) == steps.size()) {
      ++file_;
      fileBegun_ = false;
      continue;
    }
    // Moved on before the step runs, so Before and After both get numbers from 1, and a waiting
    // step is not begun again by the next call.
    const ScenarioStep& step = steps[static_cast<std::size_t>(step_++)];
    report_.Before(step, step_, runner_);
    std::optional<StepResult> result = runner_.Begin(step);
    if (!result) return true;
    After(*result);
  }
  over_ = true;
  // The exit code: 1 if any step failed, otherwise 0, also for an empty list of files.
  result_ = failed_ ? 1 : 0;
  report_.End(*result_);
  return false;
}

engine::Result<int> PlayScenarios(ScenarioRunner& runner, const std::vector<ScenarioFile>& files,
                                  ScenarioReport& report, const ScenarioFixtures& fixtures) {
  ScenarioPlay play(runner, files, report, fixtures);
  while (play.Continue()) {
    // A restart makes another engine: the runner's is the one to run.
    runner.engine().WaitForNextFrame();
    runner.engine().Frame();
  }
  // Either an exit code or, when a file could not be begun, the error BeginFile left.
  return play.result();
}

engine::Result<int> PlayScenario(ScenarioRunner& runner, const Scenario& scenario,
                                 ScenarioReport& report) {
  // The temporary list lives until PlayScenarios returns, which covers the whole play. The empty
  // path keeps a file name out of error messages.
  return PlayScenarios(runner, {ScenarioFile{"", scenario}}, report);
}

}  // namespace fpsclient
