#pragma once
// Runs the fpsclient program as a player's shell would, with its standard output and standard
// error captured apart: to its end (RunFpsclient), or beside the test while it serves
// (RunningProgram).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace fpsclient::testing_support {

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

// The program started beside the test, its standard output on a pipe read as it comes (its
// standard error is the test's). Killed when dropped unless it has ended.
class RunningProgram {
 public:
  // `environment`: NAME=VALUE words that replace or add to the test's own variables.
  explicit RunningProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment = {}) {
    std::vector<std::string> words = {FPSCLIENT_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      const std::string name = text.substr(0, text.find('=') + 1);
      if (std::none_of(environment.begin(), environment.end(),
                       [&](const std::string& given) { return given.rfind(name, 0) == 0; })) {
        variables.push_back(text);
      }
    }
    // Made before the fork: the child may only exec.
    std::vector<char*> argv = Pointers(words);
    std::vector<char*> envp = Pointers(variables);
    int fds[2];
    // Close-on-exec, so a program started meanwhile from another thread holds no end of it.
    if (pipe2(fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe for the program";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      execve(FPSCLIENT_BINARY, argv.data(), envp.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
    if (pid_ < 0) ADD_FAILURE() << "the program did not start";
  }
  ~RunningProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The output so far, read until it holds `text`, the program closed it, or ten seconds passed.
  std::string ReadUntil(const std::string& text) {
    return ReadUntil(
        [&](const std::string& output) { return output.find(text) != std::string::npos; },
        std::chrono::seconds(10));
  }

  // The same, until `done` holds of the output or `patience` has passed.
  std::string ReadUntil(const std::function<bool(const std::string&)>& done,
                        std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done(output_) && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[1024];
      const auto n = read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return output_;
  }

  void Signal(int signal) {
    if (pid_ > 0 && !exited_) kill(pid_, signal);
  }

  // The port of the address `http://127.0.0.1:PORT/` the program prints at start (waiting at most
  // `patience`), or 0 when it printed none.
  int PrintedPort(std::chrono::seconds patience = std::chrono::seconds(20)) {
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)/)");
    std::smatch match;
    const std::string output = ReadUntil(
        [&](const std::string& text) { return std::regex_search(text, address); }, patience);
    return std::regex_search(output, match, address) ? std::stoi(match[1]) : 0;
  }

  // The exit code once the program has ended (waiting at most ten seconds), else -1.
  int Wait() {
    for (int i = 0; pid_ > 0 && !exited_ && i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else {
        usleep(10000);
      }
    }
    return exited_ ? exitCode_ : -1;
  }
  bool exited() const { return exited_; }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
      pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string output_;
};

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

// The texts of a list of fpsclient run's JSON document (the envelope's result), in order: the
// messages of "failures", the texts of "held" and "notes".
inline std::vector<std::string> ReportTexts(const nlohmann::json& doc, const std::string& list) {
  std::vector<std::string> texts;
  for (auto& entry : doc["result"][list])
    texts.push_back(entry.value(list == "failures" ? "message" : "text", ""));
  return texts;
}

}  // namespace fpsclient::testing_support
