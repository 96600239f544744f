// The runner a step at a time, as a program that runs the frames itself drives it: a step over
// frames leaves a wait that ends with the frames the program runs, and a whole play goes on the
// same way.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fpsclient/host/game.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/scenario/scenario.h"
#include "fpsclient/scenario/scenario_play.h"

namespace fpsclient {

namespace {

class ScenarioStepwiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions options;
    options.deployment = engine::DeploymentSettings{};
    options.dataFolder = data.path() + "/save";
    options.simulatedClock = true;
    auto made = Game::Create(std::move(options));
    ASSERT_TRUE(made) << made.error().message;
    game = std::move(*made);
    game->Frame();
  }

  static ScenarioStep Step(const std::string& text) {
    auto step = ParseStep(ScenarioJson::parse(text));
    EXPECT_TRUE(step) << text;
    return step ? *step : ScenarioStep{steps::Say{}};
  }

  // Frames run until Advance answers: how many it took, at most `limit`.
  int FramesUntilAnswered(ScenarioRunner& runner, int limit = 10000) {
    int frames = 0;
    while (frames < limit) {
      game->engine().Frame();
      ++frames;
      if (runner.Advance()) return frames;
    }
    return frames;
  }

  engine::TempFolder data;
  std::unique_ptr<Game> game;
};

TEST_F(ScenarioStepwiseTest, AStepOverFramesEndsAfterTheFramesItsHostRuns) {
  struct Case {
    const char* step;
    int frames;  // the host runs before the step's result comes; 0: at once
  };
  const Case cases[] = {
      {R"({"frames": 3})", 3},
      {R"({"frames": 0})", 0},
      {R"({"seconds": 0.5})", 30},  // at the simulated clock's 1/60 s a frame
      {R"({"seconds": 0})", 0},
      {R"({"load": "Start"})", 2},  // replaced at the end of the first, started in the second
      {R"({"say": "nothing to wait for"})", 0},
  };
  ScenarioRunner runner(game->engine());
  for (const Case& c : cases) {
    std::optional<StepResult> begun = runner.Begin(Step(c.step));
    EXPECT_EQ(begun.has_value(), c.frames == 0) << c.step;
    EXPECT_EQ(runner.Waiting(), c.frames != 0) << c.step;
    if (begun) continue;
    EXPECT_EQ(FramesUntilAnswered(runner), c.frames) << c.step;
    EXPECT_FALSE(runner.Waiting()) << c.step;
    EXPECT_FALSE(runner.Advance()) << c.step << ": nothing left to advance";
  }
}

TEST_F(ScenarioStepwiseTest, AnIdleStepEndsOnceTheEngineIsIdle) {
  ScenarioRunner runner(game->engine());
  ASSERT_FALSE(runner.Begin(Step(R"({"idle": true})")));
  // The start-up scene moves on to the main menu a couple of seconds in.
  const int frames = FramesUntilAnswered(runner);
  EXPECT_GT(frames, 100);
  EXPECT_LT(frames, 10000);
  EXPECT_TRUE(game->engine().Idle(ScenarioRunner::kIdleHorizon));
  EXPECT_EQ(game->activeScene()->name(), "MainMenu");
}

// What a play tells its report, in order.
class Told : public ScenarioReport {
 public:
  void Begin(ScenarioRunner&) override { told.push_back("begin"); }
  void File(const ScenarioFile&, int number) override {
    told.push_back("file " + std::to_string(number));
  }
  void Before(const ScenarioStep&, int number, ScenarioRunner&) override {
    told.push_back("before " + std::to_string(number));
  }
  void After(const ScenarioStep&, int number, const StepResult& result, ScenarioRunner&) override {
    told.push_back("after " + std::to_string(number) + (result.failures.empty() ? "" : " failed"));
  }
  void End(int code) override { told.push_back("end " + std::to_string(code)); }
  std::vector<std::string> told;
};

TEST_F(ScenarioStepwiseTest, APlayGoesOnOverTheFramesItsHostRunsAndStopsAfterAStepNotDone) {
  auto first = Scenario::Parse(R"({"steps": [{"frames": 2}, {"say": "a"}, {"frames": 1}]})");
  auto second = Scenario::Parse(
      R"({"steps": [{"expect": {"nothing": "x"}}, {"tap": "nothing"}, {"frames": 1}]})");
  ASSERT_TRUE(first && second);
  const std::vector<ScenarioFile> files{{"one.json", *first}, {"two.json", *second}};
  ScenarioRunner runner(game->engine());
  Told report;
  ScenarioPlay play(runner, files, report);
  int frames = 0;
  std::vector<int> stepAfterFrame;
  while (play.Continue()) {
    game->engine().Frame();
    ++frames;
    stepAfterFrame.push_back(play.step());
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(stepAfterFrame, (std::vector<int>{1, 1, 3}));
  ASSERT_TRUE(play.result());
  EXPECT_EQ(*play.result(), 1);
  EXPECT_EQ(report.told,
            (std::vector<std::string>{"begin", "file 1", "before 1", "after 1", "before 2",
                                      "after 2", "before 3", "after 3", "file 2", "before 1",
                                      "after 1 failed", "before 2", "after 2 failed", "end 1"}));
  EXPECT_FALSE(play.Continue());
}

}  // namespace

}  // namespace fpsclient
