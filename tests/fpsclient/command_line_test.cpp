// The program's command line: one table of commands and one reader of flags for all of them.

#include <gtest/gtest.h>

#include <string>

#include "fpsclient/program.h"

namespace fpsclient {

namespace {

using testing_support::ProgramRun;
using testing_support::RunFpsclient;

TEST(CommandLine, HelpListsEveryCommandOfTheTable) {
  for (const char* args : {"--help", "-h", "--json --help"}) {
    ProgramRun run = RunFpsclient("", args);
    EXPECT_EQ(run.status, 0) << args;
    for (const char* line : {"  demo  ", "  run [--local-backend] SCENARIO.json  ",
                             "  api ENDPOINT", "  account signin NAME PASSWORD [OP ...]  sign in",
                             "  backend player NAME PASSWORD  ", "  --config FILE"}) {
      EXPECT_NE(run.out.find(line), std::string::npos) << args << ": " << line << "\n" << run.out;
    }
  }
}

TEST(CommandLine, FlagsAreReadTheSameWayByEveryCommand) {
  struct Case {
    const char* args;
    int status;
    const char* err;  // a part of standard error; empty for none
  };
  const Case cases[] = {
      {"", 2, "usage: fpsclient COMMAND"},
      {"nosuch", 2, "fpsclient: unknown command 'nosuch'"},
      {"--nosuch json", 2, "fpsclient: unknown flag '--nosuch'"},
      {"json --nosuch", 2, "fpsclient json: unknown flag '--nosuch'"},
      {"backend credit 9777 5 -x", 2, "fpsclient backend: unknown flag '-x'"},
      {"backend --port", 2, "fpsclient backend: --port needs a value"},
      {"backend --port 70000", 2, "fpsclient backend: bad port '70000'"},
      {"run --config", 2, "fpsclient run: --config needs a value"},
      {"run --local", 2, "fpsclient run: unknown flag '--local'"},
      // After "--" a word that looks like a flag is a word: here a file that is not there.
      {"run -- --json", 2, "--json: no such file"},
      {"-- run --json", 2, "--json: no such file"},
      {"demo --json", 2, "usage: fpsclient demo"},
      {"api --help", 0, ""},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunFpsclient("", c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
  }
}

TEST(CommandLine, SharedOptionsMayStandBeforeOrAfterTheCommand) {
  const std::string input = R"(printf '[1]' |)";
  for (const char* args : {"--data /nonexistent json", "json --data /nonexistent"}) {
    ProgramRun run = RunFpsclient(input, args);
    EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
    EXPECT_EQ(run.out, "[1]\n") << args;
  }
}

}  // namespace

}  // namespace fpsclient
