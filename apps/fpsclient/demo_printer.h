#pragma once
// The demo's narration of a run of scenario files (scenario_play.h): each file a numbered chapter
// under its title, each step as the player does it, at each expect step what the screen shows and
// a verdict per expectation, the checks beside the screens, the client's log indented under the
// step that caused it and the local backend's console marked as such, then whether the demo
// passed. One line at a time (the backend writes from its own threads), in colour on a terminal
// and plain otherwise.

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/scenario/scenario_play.h"

namespace fpsclient {

class DemoPrinter : public ScenarioReport {
 public:
  explicit DemoPrinter(std::FILE* out);
  ~DemoPrinter() override;

  // A line of the backend's console; from any thread.
  void Backend(const std::string& line);

  void Begin(ScenarioRunner& runner) override;
  void File(const ScenarioFile& file, int number) override;
  void Before(const ScenarioStep& step, int number, ScenarioRunner& runner) override;
  void After(const ScenarioStep& step, int number, const StepResult& result,
             ScenarioRunner& runner) override;
  void End(int exitCode) override;

 private:
  class Terminal;

  void Line(const std::string& richText);
  void Verdict(bool ok, const std::string& what);
  // What a player sees on the screen of a snapshot: the texts by object, each match row on one
  // line, the buttons, the message popup and whether the loading popup is up.
  void Screen(const nlohmann::ordered_json& snapshot);

  std::shared_ptr<Terminal> terminal_;  // also the sink of the client's log
  int failures_ = 0;
  bool stopped_ = false;
};

}  // namespace fpsclient
