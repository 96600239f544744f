#pragma once
// The demo's terminal: the demo's own lines, the client's log and the local backend's console,
// one line at a time (the backend writes from its own threads), in colour on a terminal and
// plain otherwise.

#include <cstdio>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

class DemoPrinter : public engine::LogSink {
 public:
  explicit DemoPrinter(std::FILE* out);

  // A line of the client's log, indented under the step that caused it.
  void Write(const engine::LogEntry& entry) override;
  // The demo's own lines, in the log's rich text.
  void Heading(const std::string& title);
  void Line(const std::string& richText);
  // A line of the backend's console, marked as such.
  void Backend(const std::string& line);
  // What a player sees on the screen of a snapshot: the texts by object, each match row on one
  // line, the buttons, the message popup and whether the loading popup is up.
  void Screen(const nlohmann::ordered_json& snapshot);

 private:
  void Put(engine::LogLevel level, const std::string& text);

  std::mutex mutex_;
  engine::TerminalSink terminal_;
};
