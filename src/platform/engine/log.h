#pragma once
// The engine's log: three levels and any number of sinks. Lines keep the console's rich-text tags
// (<color=...>, <b>, <i>, <size=...>); each sink decides how to show them.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/subscription.h"

namespace engine {

enum class LogLevel { Normal, Warning, Error };

const char* LogLevelName(LogLevel level);  // "normal", "warning", "error"

struct LogEntry {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

// Removes the rich-text tags, leaving the words.
std::string StripRichText(std::string_view text);
// Turns the rich-text tags into terminal colours and bold.
std::string RichTextToAnsi(std::string_view text);

// Writes to a terminal stream: colours on a terminal, plain words otherwise.
class TerminalSink : public LogSink {
 public:
  explicit TerminalSink(std::FILE* stream = stdout);
  void Write(const LogEntry& entry) override;

 private:
  std::FILE* stream_;
  bool colour_;
};

// Keeps every line, for tests and for programs that print the log as JSON.
class MemorySink : public LogSink {
 public:
  void Write(const LogEntry& entry) override { entries.push_back(entry); }
  bool Contains(std::string_view text) const;
  std::vector<LogEntry> entries;
};

// Appends plain lines to a file.
class FileSink : public LogSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  void Write(const LogEntry& entry) override;

 private:
  std::FILE* file_;
};

// Lines written before the first sink is added (the engine's own start-up warnings, written while
// the program is still setting up its output) are kept and handed to that first sink.
class Log {
 public:
  // The sink gets every line for as long as the returned subscription lives.
  Subscription AddSink(std::shared_ptr<LogSink> sink);
  void Write(LogLevel level, std::string text);

 private:
  std::mutex mutex_;  // the local backend's threads may share a sink with the client
  std::vector<std::shared_ptr<LogSink>> sinks_;
  std::vector<LogEntry> early_;
  bool hadSink_ = false;
  Lifetime life_;
};

// The log of the running engine (standard error when none runs), as the game code writes it.
namespace Debug {
void Log(std::string text);
void LogWarning(std::string text);
void LogError(std::string text);
}  // namespace Debug

}  // namespace engine
