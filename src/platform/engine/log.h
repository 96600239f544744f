#pragma once
// The engine's log: three levels and any number of sinks. Lines keep the console's rich-text tags
// (`<color=...>`, `<b>`, `<i>`, `<size=...>`); each sink decides how to show them.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fpsclient/platform/engine/subscription.h"

namespace fpsclient::engine {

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

// Lines written while the program sets its engine up, before the first frame (the engine's own
// start-up warnings among them, such as a damaged settings file kept aside), are kept and handed
// to every sink added in that time: each of the program's outputs then says why the game started
// as it did, whichever sink it was added as. From the first frame on, a sink gets only the lines
// written after it was added.
//
// A line of more than 64 KiB, with a little room for the words around a quoted text, is cut as
// CutForLog cuts, whoever wrote it.
class Log {
 public:
  // The sink gets every line for as long as the returned subscription lives.
  Subscription AddSink(std::shared_ptr<LogSink> sink);
  void Write(LogLevel level, std::string text);
  // The engine's first frame: the set-up's lines are let go.
  void EndSetUp();

 private:
  std::mutex mutex_;  // the local backend's threads may share a sink with the client
  std::vector<std::shared_ptr<LogSink>> sinks_;
  std::vector<LogEntry> setUp_;
  bool settingUp_ = true;
  Lifetime life_;
};

// How much of a text from outside (a server's answer, a file) a log line holds: a reply of
// megabytes is logged as its first 64 KiB and its length.
inline constexpr std::size_t kLogTextBytes = 64 * 1024;

// The text whole when it fits in kLogTextBytes; else its first kLogTextBytes, cut back to the
// start of a character, and " [... N bytes in all]".
std::string CutForLog(std::string_view text);

// The log of the running engine (standard error when none runs), as the game code writes it.
namespace Debug {
void Log(std::string text);
void LogWarning(std::string text);
void LogError(std::string text);
}  // namespace Debug

}  // namespace fpsclient::engine
