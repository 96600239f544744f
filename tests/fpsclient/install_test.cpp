// What the program takes from its install: the version it was built as, and the resources folder,
// which is a clear refusal at start when it is not there.

#include <gtest/gtest.h>

#include <fpsclient/version.h>

#include <fstream>
#include <string>

#include "fpsclient/program.h"

namespace fpsclient {

namespace {

using testing_support::ProgramRun;
using testing_support::RunFpsclient;

TEST(Install, VersionPrintsTheProjectsVersion) {
  ProgramRun run = RunFpsclient("", "--version");
  EXPECT_EQ(run.status, 0) << run.err;
  // Compares the whole output, so an extra line or a missing line break fails.
  EXPECT_EQ(run.out, std::string("fpsclient ") + FPSCLIENT_VERSION + "\n");
  ProgramRun json = RunFpsclient("", "--json --version");
  EXPECT_EQ(json.status, 0) << json.err;
  // Searched for as raw text: the closing brace right after the version shows that it is the only
  // member of the result.
  EXPECT_NE(json.out.find(std::string(R"("result":{"version":")") + FPSCLIENT_VERSION + "\"}"),
            std::string::npos)
      << json.out;
  // The text and the three numbers are separate macros and must agree: 1, 2 and 3 have to read
  // "1.2.3".
  EXPECT_EQ(std::string(FPSCLIENT_VERSION), std::to_string(FPSCLIENT_VERSION_MAJOR) + "." +
                                                std::to_string(FPSCLIENT_VERSION_MINOR) + "." +
                                                std::to_string(FPSCLIENT_VERSION_PATCH));
}

TEST(Install, EveryCommandThatPlaysRefusesAResourcesFolderThatIsNotThereNamingIt) {
  testing_support::TempFolder folder;
  const std::string file = folder.path() + "/a-file";
  std::ofstream(file) << "{}";
  const std::string servers =
      "FPSCLIENT_APIBASEURL=http://127.0.0.1:9/api/ "
      "FPSCLIENT_LOGINSERVER_HOSTPATH=http://127.0.0.1:9/login/";
  // A path with nothing there and a path to a plain file get the same refusal: only a folder
  // counts as being there.
  for (const std::string& resources : {folder.path() + "/none", file}) {
    for (const std::string command :
         {"api login", "account init", "account signin asha secret", "view", "demo"}) {
      // The flag is shared, so it must work the same before the command's name and after it.
      for (const std::string& args :
           {"--resources " + resources + " " + command, command + " --resources " + resources}) {
        ProgramRun run = RunFpsclient(servers, args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.out << run.err;
        const std::string name = command.substr(0, command.find(' '));
        // Matching from the very start also proves that nothing, such as a failed connection, was
        // reported before the refusal.
        EXPECT_TRUE(run.err.starts_with("fpsclient " + name +
                                        ": --resources: the resources folder " + resources +
                                        " is not there\n\nusage: fpsclient " + name))
            << args << "\n"
            << run.err;
      }
    }
  }
}

}  // namespace

}  // namespace fpsclient
