// fpsclient run in a match: the example scenario, what the match's expectations report when they
// fail, and match steps that cannot be read or done.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;

// Reached from the test data folder, so the scenarios folder has to stay two levels above it.
const std::string kScenarios = std::string(FPS_TEST_DATA_DIR) + "/../../scenarios/";

class MatchScenarioTest : public ::testing::Test {
 protected:
  // The steps are the text of a JSON array, which is wrapped into a whole scenario here. Each call
  // overwrites the same file, so a test can run several scenarios one after the other.
  testing_support::ProgramRun Run(const std::string& steps, const std::string& flags = "") {
    const std::string file = folder.path() + "/scenario.json";
    std::ofstream(file) << R"({"steps":)" + steps + "}";
    return testing_support::RunFpsclient("", "run " + file + " " + flags);
  }
  engine::TempFolder folder;
};

TEST_F(MatchScenarioTest, TheShortMatchScenarioPasses) {
  auto run = testing_support::RunFpsclient("", "run " + kScenarios + "short_match.json");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The step count is part of the check, so adding or removing a step in short_match.json means
  // changing this number too.
  EXPECT_NE(run.out.find("passed: 23 steps"), std::string::npos) << run.out;
}

TEST_F(MatchScenarioTest, FailedMatchExpectationsSayWhatTheObjectShows) {
  // One step with eight wrong expectations: each is reported, so a failed one does not hide those
  // after it. The keys mix wrong values with properties the object does not have, such as the
  // volume of Player.
  auto run = Run(R"([{"load": "Match"}, {"expect": {
      "MatchMusic.volume": 0.5, "MatchMusic.playing": false, "FPArms.texture": "arms_reaper",
      "Team1Label.color": "#FFFFFFFF", "Player.parent": "Bots", "Player.volume": 1,
      "JumpPad.texture": "x", "JumpPad.color": "#FFFFFFFF"}}])",
                 "--json");
  // Status 1 means the scenario ran and something in it failed; steps that cannot be read give 2,
  // as the next test shows.
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  const Json doc = Json::parse(run.out);
  std::vector<std::string> messages;
  for (auto& f : doc["result"]["failures"])
    messages.push_back(f["message"]);
  // The messages are compared in order, and they follow the order in which the keys are written
  // above. The music volume is compared as printed, shortly after the load while it is still near
  // zero, so a change to the fade or its timing changes this text.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          R"("MatchMusic" plays at volume 0.00325926, expected 0.5)",
                          R"("MatchMusic" is playing, expected silence)",
                          R"("FPArms" shows the texture "arms_delta", expected "arms_reaper")",
                          R"("Team1Label" is coloured #4A8FFFFF, expected "#FFFFFFFF")",
                          R"("Player" is under "", expected "Bots")",
                          R"("Player" has no sound source)",
                          R"("JumpPad" has no material)",
                          R"("JumpPad" has no text or image)",
                      }))
      << run.out;
}

TEST_F(MatchScenarioTest, MatchStepsThatCannotBeReadExitTwo) {
  // The message is only a part of the expected error text: the first case checks the whole usage
  // line for "kill", the others just enough to tell which step was refused.
  struct Case {
    const char* steps;
    const char* message;
  } cases[] = {
      {R"([{"kill": {"by": "Bot"}}])", R"("kill" takes {"by": NAME, "gun": GUN ID})"},
      {R"([{"kill": {"by": "Bot", "gun": 1, "head": true}}])", R"("kill" takes)"},
      {R"([{"trigger": {"object": "JumpPad", "tag": 3}}])", R"("trigger" takes)"},
      {R"([{"enable": ""}])", R"("enable" takes an object name)"},
      {R"([{"disable": 4}])", R"("disable" takes an object name)"},
      {R"([{"enterState": {"object": "A", "state": "Reload", "layer": -1}}])",
       R"("enterState" takes)"},
      {R"([{"leaveState": {"object": "A"}}])", R"("leaveState" takes)"},
      {R"([{"health": {"actor": "Bot", "health": "full"}}])", R"("health" takes)"},
      {R"([{"expect": {"MatchMusic.volume": "loud"}}])", R"(expects a number)"},
      {R"([{"expect": {"MatchMusic.playing": 1}}])", R"(expects true or false)"},
      {R"([{"expect": {"Decal.parent": null}}])", R"(expects a text)"},
  };
  for (const Case& c : cases) {
    auto run = Run(c.steps);
    EXPECT_EQ(run.status, 2) << c.steps << "\n" << run.out << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.steps << "\n" << run.err;
  }
}

TEST_F(MatchScenarioTest, MatchStepsStopTheScenarioWhenTheyCannotBeDone) {
  // The first step of each case is valid and sets the scene; the second is well formed but names
  // something that is missing or cannot react.
  struct Case {
    const char* steps;
    const char* message;
  } cases[] = {
      {R"([{"load": "MainMenu"}, {"kill": {"by": "Bot", "gun": 1}}])",
       "no match screen: load a match first"},
      {R"([{"load": "Match"}, {"trigger": {"object": "Player", "tag": "Player"}}])",
       R"("Player" has no active trigger)"},
      {R"([{"load": "Match"}, {"enterState": {"object": "Player", "state": "R", "layer": 1}}])",
       R"(no animator "Player")"},
      {R"([{"load": "Match"}, {"health": {"actor": "Nobody", "health": 5}}])",
       R"(no actor "Nobody" in the match)"},
      {R"([{"load": "Match"}, {"disable": "Nothing"}])", R"(no object "Nothing")"},
  };
  for (const Case& c : cases) {
    // Puts one more step before the closing bracket, so that [A, B] becomes [A, B, C]. C expects a
    // log line "never", which would add a second failure if the scenario went on after B.
    auto run = Run(std::string(c.steps).insert(std::string(c.steps).size() - 1,
                                               R"(, {"expect": {"log": "never"}})"),
                   "--json");
    EXPECT_EQ(run.status, 1) << c.steps << "\n" << run.out << run.err;
    const Json doc = Json::parse(run.out);
    // Stops this test if the list is empty, because the next line reads its first entry.
    ASSERT_EQ(doc["result"]["failures"].size(), 1u) << run.out;
    EXPECT_EQ(doc["result"]["failures"][0]["message"], c.message) << c.steps;
    EXPECT_EQ(doc["result"]["steps"], 2) << "the scenario stopped at the step";
  }
}

TEST_F(MatchScenarioTest, ABotEnteringThePadIsIgnoredAndTheFaderRestartsOnEnable) {
  // The fade has reached 1 after two seconds. Disabling the object leaves the volume at 1, and
  // enabling it starts again from 0. Health is set before the kill because the kill screen shows
  // it: 41.5 appears as 41, so the fraction is dropped, not rounded.
  auto run = Run(R"([{"load": "Match"},
      {"trigger": {"object": "JumpPad", "tag": "Bot"}},
      {"expect": {"nolog": ["jumps from a platform", "Sound jump_pad"]}},
      {"seconds": 2}, {"expect": {"MatchMusic.volume": 1}},
      {"disable": "MatchMusic"}, {"expect": {"MatchMusic.volume": 1, "MatchMusic.active": false}},
      {"enable": "MatchMusic"}, {"expect": {"MatchMusic.volume": 0, "MatchMusic.playing": true}},
      {"health": {"actor": "Player", "health": 41.5}}, {"kill": {"by": "Player", "gun": 1}},
      {"expect": {"KillerHealthText": "HEALTH: 41", "GunNameText": "LONGBOW"}}])");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace

}  // namespace fpsclient
