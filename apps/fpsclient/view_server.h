#pragma once
// The server of `fpsclient view`'s page, on 127.0.0.1 only. It serves the page's files from a
// folder, the live state as JSON (GET /state?after=VERSION waits up to a few seconds for a newer
// one), and takes the player's actions as POST /tap {"object"}, /type {"object", "text"} and
// /orientation {"name"}. An action becomes the scenario step of the same kind and waits for the
// engine's thread to run it (RunPending); a bad request is answered 4xx with a message and
// reaches the engine not at all. POST /load {"scene"} loads a scene of the build by name (GET
// /scenes lists them, in the build's order). POST /match {"action"} is what a match lets a person
// at the page do to it as a scenario can: "shot" (the practice bot shoots the player dead with its
// gun), "jump" (the player steps on the jump pad), "reload" and "reloaded" (the reload animation
// begins and ends), each the scenario steps of the same effect, run one after the other.
//
// The pictures the screens name are served from their own folder as GET /pictures/NAME.svg (a
// name of letters, digits and "_" only), and GET /pictures lists the names there are, so the
// page draws a neutral tile for any other without asking for it.
//
// Only the page's own script drives it: every request but those for the page's files carries the
// run's token (the page has it, in the header X-Fpsclient-Token), none comes from another origin
// or under another host name. The server is bounded: a body of at most 64 KiB, a typed text of at
// most 4,096 bytes (a longer one is refused, not cut), 32 connections and 8 waits for news at
// once (the ones past that are turned away at once, 503 and 429), a request that arrives whole
// within a few seconds and an answer taken within a few more.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/scenario/scenario.h"

namespace httplib {
class Server;
}

namespace fpsclient {

class ViewServer {
 public:
  struct Answer {
    int status = 200;
    std::string message;  // why the action was refused; empty when it was done
  };
  // Runs on the engine's thread.
  using StepRunner = std::function<Answer(const ScenarioStep&)>;

  ViewServer(std::string pageFolder, std::string picturesFolder);
  ~ViewServer();
  ViewServer(const ViewServer&) = delete;
  ViewServer& operator=(const ViewServer&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one) on a thread of its own.
  engine::Result<void> Start(int port);
  int port() const { return port_; }

  // Engine thread: the state the page draws; a state equal to the last one is no news.
  void Publish(std::string state);
  // Engine thread: runs the actions that came in since the last call, in order; how many.
  std::size_t RunPending(const StepRunner& run);

  // A text from a request as an answer quotes it: at most about 100 bytes of it, so a request
  // is never echoed whole.
  static std::string Quoted(const std::string& text);

 private:
  struct Pending {
    std::vector<ScenarioStep> steps;
    std::promise<Answer> answer;
  };

  Answer Submit(std::vector<ScenarioStep> steps);

  std::string pageFolder_;
  std::string picturesFolder_;
  const std::string token_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;

  std::mutex mutex_;
  std::condition_variable published_;
  std::string state_ = "{}";
  long version_ = 0;
  int waiting_ = 0;  // requests for news waiting for it
  bool stopping_ = false;
  std::deque<std::shared_ptr<Pending>> pending_;
};

}  // namespace fpsclient
