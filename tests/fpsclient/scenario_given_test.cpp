// A scenario's fixtures ("given"): read with errors that name the entry and its key, seeded into
// the run's own local backend, and the stored settings set before the first step.

#include <gtest/gtest.h>

#include <string>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

// Joins a "given" object and a step list, both passed as JSON text, into one scenario, runs the
// program on it with a local backend, and judges the exit status and the output. Status 0 means
// the fixtures were taken and the steps held; 2 means the fixtures were refused. GoogleTest builds
// a new fixture object for each test, so no test sees the folder of another.
class ScenarioGivenTest : public ::testing::Test {
 protected:
  // Both arguments are pasted in as they are, so each must be valid JSON by itself. A wrong shape,
  // such as [] for given, still makes a readable document, and the error is then about the fixture
  // and not the syntax.
  testing_support::ProgramRun Run(const std::string& given, const std::string& steps) {
    return testing_support::RunScenarioFile(
        folder.path(), R"({"given": )" + given + R"(, "steps": )" + steps + "}", "",
        "--local-backend");
  }
  engine::TempFolder folder;
};

using testing_support::kSignInSteps;

TEST_F(ScenarioGivenTest, TheAccountAndTheStoredSettingsAreThereBeforeTheFirstStep) {
  auto run = Run(R"({"accounts": [{"phone": "9000000001", "password": "pw-123",
                                   "balance": 120, "fullName": "Ravi Kumar"}],
                     "settings": {"TutorialComplete": 1}})",
                 std::string("[") + kSignInSteps + R"(,
                   {"expect": {"profile_balanceText": "Balance\nRs. 120"}},
                   {"tap": "LoadGame"}, {"idle": true},
                   {"expect": {"log": "Loading multiplayer mode", "nolog": "TutorialMode"}}])");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("pw-123"), std::string::npos) << "typed passwords show as stars";
}

TEST_F(ScenarioGivenTest, BadFixturesNameTheEntryAndTheKey) {
  struct Case {
    const char* given;
    // Looked for anywhere in standard error, so the text around it is free to change. Entries
    // count from 0: the second player is given.players[1].
    const char* error;
  };
  const Case cases[] = {
      {R"([])", R"("given" is an object)"},
      {R"({"wallets": []})", R"(given: unknown member "wallets")"},
      {R"({"accounts": {}})", "given.accounts is a list"},
      {R"({"accounts": [{"phone": "9"}]})", R"(given.accounts[0] needs "password")"},
      {R"({"accounts": [{"phone": "9", "password": "p", "balance": "5"}]})",
       R"(given.accounts[0] "balance" takes a whole number, not "5")"},
      {R"({"players": [{"name": "a", "password": "p"}, {"name": 5}]})",
       R"(given.players[1] "name" takes a text, not 5)"},
      {R"({"tickets": [7]})", "given.tickets[0] is an object, not 7"},
      {R"({"settings": {"TutorialComplete": true}})",
       "given.settings: \"setting\" values are whole numbers, texts or null"},
      // Read, but refused by the backend: the second of each was seeded after the first.
      {R"({"players": [{"name": "meera", "password": "p"}, {"name": "meera", "password": "q"}]})",
       "given.players[1]: the name 'meera' is taken"},
      {R"({"tickets": [{"nick": "m", "title": "a", "content": "b"},
                        {"nick": "m", "title": "c", "content": "d"}]})",
       "given.tickets[1]: A ticket is open already"},
      {R"({"accounts": [{"phone": "9", "password": "p"}, {"phone": "9", "password": "q"}]})",
       "given.accounts[1]: the phone number '9' or its e-mail address is taken"},
  };
  for (const Case& c : cases) {
    // The step list is valid and the same for all cases, which leaves the fixtures as the cause of
    // status 2.
    auto run = Run(c.given, R"([{"frames": 1}])");
    EXPECT_EQ(run.status, 2) << c.given << "\n" << run.out;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.given << "\n" << run.err;
  }
}

TEST_F(ScenarioGivenTest, TicketsWithRepliesAndPlayersOfSeveralNamesAreSeeded) {
  // The second player has no nick, and its ticket goes by its name, ravi. The two tickets carry
  // different nicks; two under one nick are refused in the table above.
  auto run = Run(R"({"players": [{"name": "meera", "password": "p", "nick": "Meera", "coins": 5},
                                 {"name": "ravi", "password": "q"}],
                     "tickets": [{"nick": "Meera", "title": "Lost", "content": "My coins",
                                  "reply": "Refunded"},
                                 {"nick": "ravi", "title": "Hi", "content": "Hello"}]})",
                 R"([{"frames": 1}])");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace

}  // namespace fpsclient
