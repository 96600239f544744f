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
  for (const char* args : {"--version", "--json --version"}) {
    ProgramRun run = RunFpsclient("", args);
    EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
    EXPECT_EQ(run.out, std::string("fpsclient ") + FPSCLIENT_VERSION + "\n") << args;
  }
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
  for (const std::string& resources : {folder.path() + "/none", file}) {
    for (const std::string command :
         {"api login", "account init", "account signin asha secret", "view", "demo"}) {
      for (const std::string& args :
           {"--resources " + resources + " " + command, command + " --resources " + resources}) {
        ProgramRun run = RunFpsclient(servers, args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, "fpsclient: the resources folder " + resources + " is not there\n")
            << args << "\n"
            << run.out;
      }
    }
  }
}

}  // namespace

}  // namespace fpsclient
