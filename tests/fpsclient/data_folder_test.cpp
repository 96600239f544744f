/*
 * Runs four commands against two data folders that cannot be used, and checks that each exits with
 * 2, names the folder and reports nothing as done.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fpsclient/program.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

// Every command that keeps data stops before doing anything when its data folder cannot be
// written, and says which folder.
TEST(DataFolder, ACommandWhoseDataFolderCannotBeWrittenFailsAtOnceNamingIt) {
  testing_support::TempFolder folder;
  const std::string file = folder.path() + "/a-file";
  std::ofstream(file) << "not a folder";
  const std::string scenario = folder.path() + "/empty.json";
  std::ofstream(scenario) << R"({"steps": []})";
  // The addresses only complete the settings; no server has to answer, because the folder is
  // refused first.
  const std::string env =
      "FPSCLIENT_APIBASEURL=http://127.0.0.1:9/api/ "
      "FPSCLIENT_LOGINSERVER_HOSTPATH=http://127.0.0.1:9/game";
  // One path is an existing file, the other lies beneath that file, so neither can become a
  // folder, whatever the user's permissions.
  for (const std::string& data : {file, file + "/under"}) {
    for (const std::string& command : std::vector<std::string>{
             "api gameVersionCheck", "run " + scenario, "account init", "account signin ann pw"}) {
      SCOPED_TRACE(command + " --data " + data);
      auto run = testing_support::RunFpsclient(env, command + " --data " + data);
      EXPECT_EQ(run.status, 2) << run.out << run.err;
      EXPECT_NE(run.err.find("the data folder is unusable"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(data), std::string::npos) << run.err;
      EXPECT_EQ(run.out.find("ok"), std::string::npos) << run.out;
    }
  }
}

}  // namespace

}  // namespace fpsclient
