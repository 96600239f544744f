#pragma once
// Runs the fpsclient program as a player's shell would, with its standard output and standard
// error captured apart.

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace testing_support {

struct ProgramRun {
  int status = -1;  // the exit code, or -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// `environment` is a list of NAME=VALUE words put before the program, `arguments` follow it.
inline ProgramRun RunFpsclient(const std::string& environment, const std::string& arguments) {
  TempFolder folder;
  const std::string errFile = folder.path() + "/stderr";
  const std::string command =
      environment + " " + FPSCLIENT_BINARY + " " + arguments + " 2>" + errFile;
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream err;
  err << std::ifstream(errFile).rdbuf();
  run.err = err.str();
  // Under the sanitizers a fault in the program shows on its standard error.
  if (run.err.find("Sanitizer") != std::string::npos ||
      run.err.find("runtime error:") != std::string::npos) {
    ADD_FAILURE() << arguments << ":\n" << run.err;
  }
  return run;
}

// Scenario steps that start the main menu and sign in as 9000000001 with the password "pw-123".
constexpr const char* kSignInSteps = R"(
  {"load": "MainMenu"}, {"idle": true},
  {"type": {"usernamePotrait": "9000000001", "passwordPotrait": "pw-123"}},
  {"tap": "OnLoginButtonClick"}, {"idle": true})";

// Writes the scenario file into the folder and runs `fpsclient run ARGUMENTS FILE`.
inline ProgramRun RunScenarioFile(const std::string& folder, const std::string& content,
                                  const std::string& environment, const std::string& arguments) {
  const std::string file = folder + "/scenario.json";
  std::ofstream(file) << content;
  return RunFpsclient(environment, "run " + arguments + " " + file);
}

}  // namespace testing_support
