#pragma once
// Playing scenarios: one file, or a folder of them in the order of their names, on one runner, so
// that each file goes on from where the one before it left the screens and the stored settings.
// Each file's stored settings ("given") are set as it begins, after the program's fixtures for
// its servers. A report tells the run as it goes: the run's text or its JSON document (fpsclient
// run), the demo's narration, a test's own.
//
//   ScenarioRunner runner(game->engine());
//   auto scenario = Scenario::Parse(R"({"steps": [{"load": "MainMenu"}, {"tap": "..."}]})");
//   auto played = PlayScenario(runner, *scenario, *TextReport(stdout, false));
//   const bool passed = played && *played == 0;

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

struct ScenarioFile {
  std::string path;
  Scenario scenario;
};

// The file, or every *.json file of the folder in the order of their names (its folders left
// out); the first that does not read fails the whole, naming it. A folder without one is Missing.
engine::Result<std::vector<ScenarioFile>> ReadScenarioFiles(const std::string& path);

// What a run tells as it goes: Begin, then for each file File and for each of its steps Before
// and After, and last End, unless the run could not be set up. Everything on the engine's thread.
class ScenarioReport {
 public:
  virtual ~ScenarioReport() = default;
  // Before the first step; the runner's log holds the game's start. A report may add its sinks.
  virtual void Begin(ScenarioRunner& runner) = 0;
  // The file begins; `number` counts the files of the run from 1.
  virtual void File(const ScenarioFile& file, int number) = 0;
  // `number` counts the file's steps from 1.
  virtual void Before(const ScenarioStep& step, int number, ScenarioRunner& runner) = 0;
  virtual void After(const ScenarioStep& step, int number, const StepResult& result,
                     ScenarioRunner& runner) = 0;
  // The run's exit code: 0 when every step was done and every check held, else 1.
  virtual void End(int exitCode) = 0;
};

// Reports on `out`. Text prints the log lines, snapshots, checks and failures as they come, each
// file's path before its steps when the run has several. JSON prints one document at the end:
// {"ok", "exitCode", "steps" (how many ran), "log": [{"step", "level", "text"}] (step 0: the
// game's start, before the first step), "snapshots": [{"step", "screen"}], "failures": [{"step",
// "message"}], "notes": [{"step", "text"}], "held": [{"step", "text"}] (the checks beside the
// screens that held)}; with several files each entry names its "file" too.
std::unique_ptr<ScenarioReport> TextReport(std::FILE* out, bool severalFiles);
std::unique_ptr<ScenarioReport> JsonReport(std::FILE* out, bool severalFiles);

// The program's fixtures of a file ("given" beside the stored settings: Scenario::fixtures), set
// up on its servers before the file's first step; `number` counts the files from 1. An error ends
// the run before the file begins.
using ScenarioFixtures = std::function<engine::Result<void>(const ScenarioFile& file, int number)>;

// The files played on the runner a step at a time, for a program that runs the frames itself (a
// swarm runs many games on one thread). Continue plays on until a step goes on over the frames
// of the runner's engine (true: run one frame of runner.engine(), then call it again) or the run
// is over (false, and result() says how it ended). Everything on the engine's thread; the
// runner, files, report and fixtures outlive the play.
class ScenarioPlay {
 public:
  ScenarioPlay(ScenarioRunner& runner, const std::vector<ScenarioFile>& files,
               ScenarioReport& report, ScenarioFixtures fixtures = {});
  ScenarioPlay(const ScenarioPlay&) = delete;
  ScenarioPlay& operator=(const ScenarioPlay&) = delete;

  bool Continue();
  // As PlayScenarios answers it, once Continue has answered false.
  const engine::Result<int>& result() const { return result_; }
  // The step under way in its file, counted from 1; 0 before the first.
  int step() const { return step_; }

 private:
  // Sets up the file's fixtures and settings and tells the report; false when they failed.
  bool BeginFile();
  void After(const StepResult& result);

  ScenarioRunner& runner_;
  const std::vector<ScenarioFile>& files_;
  ScenarioReport& report_;
  ScenarioFixtures fixtures_;
  std::size_t file_ = 0;
  int step_ = 0;  // the step under way in the file, from 1
  bool begun_ = false, fileBegun_ = false, over_ = false, failed_ = false, stopped_ = false;
  engine::Result<int> result_ = 0;
};

// Plays the files on the runner, reporting each step; the run's exit code as the report's End
// has it. Later steps, and later files, are left out after a step that could not be done. Why
// not, when a file's fixtures could not be set up (a file with fixtures and no `fixtures` to set
// them up among them); the report then has no End.
engine::Result<int> PlayScenarios(ScenarioRunner& runner, const std::vector<ScenarioFile>& files,
                                  ScenarioReport& report, const ScenarioFixtures& fixtures = {});

// One scenario, as a file without a path; its fixtures on servers, if any, cannot be set up here.
engine::Result<int> PlayScenario(ScenarioRunner& runner, const Scenario& scenario,
                                 ScenarioReport& report);

}  // namespace fpsclient
