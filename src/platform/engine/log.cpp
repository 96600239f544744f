/*
 * Routes log lines to sinks, which turn their rich-text tags into terminal codes or strip them.
 * The Debug functions pass a line to the current engine's log, or straight to stderr when there is
 * no engine. Log::Write cuts an oversized line, then hands it to the sinks in the order they were
 * added, under the mutex. Until EndSetUp, early lines are also kept so that AddSink can replay
 * them to a sink that arrives later.
 */
#include "fpsclient/platform/engine/log.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/text_cut.h"

namespace fpsclient::engine {
namespace {

// One rich-text tag at text[pos] ('<'), or npos-length 0 when it is not a tag we know.
struct Tag {
  // Counts both angle brackets; 0 makes Rewrite copy the '<' as plain text.
  std::size_t length = 0;
  bool closing = false;
  std::string name;   // "color", "b", "i", "size"
  std::string value;  // colour name or #rrggbb
};

Tag ReadTag(std::string_view text, std::size_t pos) {
  Tag tag;
  const std::size_t end = text.find('>', pos);
  if (end == std::string_view::npos) return tag;
  // For "<color=red>" at 0, end is 10, inner is "color=red", the name "color", the value "red" and
  // the length 11.
  std::string_view inner = text.substr(pos + 1, end - pos - 1);
  if (!inner.empty() && inner.front() == '/') {
    tag.closing = true;
    inner.remove_prefix(1);
  }
  const std::size_t eq = inner.find('=');
  tag.name = std::string(inner.substr(0, eq));
  if (eq != std::string_view::npos) tag.value = std::string(inner.substr(eq + 1));
  static const char* known[] = {"color", "b", "i", "size"};
  if (std::none_of(std::begin(known), std::end(known),
                   [&](const char* k) { return tag.name == k; })) {
    return Tag{};
  }
  tag.length = end - pos + 1;
  return tag;
}

const char* AnsiColour(const std::string& value) {
  static const std::pair<const char*, const char*> colours[] = {
      {"red", "\x1b[31m"},     {"green", "\x1b[32m"}, {"yellow", "\x1b[33m"}, {"blue", "\x1b[34m"},
      {"magenta", "\x1b[35m"}, {"cyan", "\x1b[36m"},  {"white", "\x1b[37m"},  {"grey", "\x1b[90m"},
      {"orange", "\x1b[33m"},  {"black", "\x1b[30m"}};
  for (auto& [name, code] : colours) {
    if (value == name) return code;
  }
  return "\x1b[36m";  // #rrggbb and other names: one visible colour rather than none
}

template <class OnTag>
std::string Rewrite(std::string_view text, OnTag onTag) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      Tag tag = ReadTag(text, i);
      if (tag.length) {
        out += onTag(tag);
        i += tag.length;
        continue;
      }
    }
    // Moves on by one character, so a tag behind a stray '<' is still found: in "<<b>" the first
    // '<' is copied and "<b>" is replaced.
    out += text[i++];
  }
  return out;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    default:
      return "normal";
  }
}

std::string StripRichText(std::string_view text) {
  return Rewrite(text, [](const Tag&) { return std::string(); });
}

std::string RichTextToAnsi(std::string_view text) {
  return Rewrite(text, [](const Tag& tag) -> std::string {
    // A size tag emits nothing when it opens, so its end must not send a reset, which would also
    // end a colour around it.
    if (tag.closing) return tag.name == "size" ? "" : "\x1b[0m";
    if (tag.name == "b") return "\x1b[1m";
    if (tag.name == "i") return "\x1b[3m";
    if (tag.name == "color") return AnsiColour(tag.value);
    return "";
  });
}

TerminalSink::TerminalSink(std::FILE* stream)
    : stream_(stream), colour_(isatty(fileno(stream)) != 0) {}

void TerminalSink::Write(const LogEntry& entry) {
  std::string line;
  if (colour_) {
    if (entry.level == LogLevel::Warning) line = "\x1b[33mwarning:\x1b[0m ";
    if (entry.level == LogLevel::Error) line = "\x1b[31merror:\x1b[0m ";
    // The final reset keeps an unclosed tag from colouring later output.
    line += RichTextToAnsi(entry.text) + "\x1b[0m";
  } else {
    if (entry.level != LogLevel::Normal) line = std::string(LogLevelName(entry.level)) + ": ";
    line += StripRichText(entry.text);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
}

bool MemorySink::Contains(std::string_view text) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const LogEntry& e) { return e.text.find(text) != std::string::npos; });
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}

void FileSink::Write(const LogEntry& entry) {
  // The open may have failed; lines are then dropped without an error.
  if (!file_) return;
  std::fprintf(file_, "%s\t%s\n", LogLevelName(entry.level), StripRichText(entry.text).c_str());
  std::fflush(file_);
}

Subscription Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  // Replay and attachment share one lock, so a line written by another thread meanwhile is neither
  // missed nor delivered twice.
  for (auto& entry : setUp_)
    sink->Write(entry);
  sinks_.push_back(sink);
  // The removal uses this log, so the subscription also gets its life watch. The captured shared
  // pointer keeps the sink alive as long as the callback exists.
  return Subscription(life_.watch(), [this, sink] {
    std::lock_guard lock(mutex_);
    std::erase(sinks_, sink);
  });
}

void Log::Write(LogLevel level, std::string text) {
  // A line quoting outside text cuts that text first (CutForLog) and adds a few words of its own;
  // one that did not is cut whole here.
  constexpr std::size_t kLineBytes = kLogTextBytes + 1024;
  if (text.size() > kLineBytes) text = CutForLog(text);
  std::lock_guard lock(mutex_);
  LogEntry entry{level, std::move(text)};
  constexpr std::size_t kSetUpLines = 256;
  // Keeps the first 256 lines; later ones still reach the sinks already attached.
  if (settingUp_ && setUp_.size() < kSetUpLines) setUp_.push_back(entry);
  for (auto& sink : sinks_)
    sink->Write(entry);
}

void Log::EndSetUp() {
  std::lock_guard lock(mutex_);
  settingUp_ = false;
  setUp_ = {};
}

std::string CutForLog(std::string_view text) {
  if (text.size() <= kLogTextBytes) return std::string(text);
  // The note comes on top of kLogTextBytes and gives the size before the cut. The 1024 spare bytes
  // in Log::Write leave room for it, so a cut text logged by itself is not cut again.
  return std::string(Utf8Head(text, kLogTextBytes)) + " [... " + std::to_string(text.size()) +
         " bytes in all]";
}

namespace Debug {
namespace {
void Write(LogLevel level, std::string text) {
  if (Engine* e = Engine::Current()) {
    e->log().Write(level, std::move(text));
  } else {
    // This path skips Log::Write, so the line is neither cut nor kept for replay.
    TerminalSink(stderr).Write({level, std::move(text)});
  }
}
}  // namespace
void Log(std::string text) {
  Write(LogLevel::Normal, std::move(text));
}
void LogWarning(std::string text) {
  Write(LogLevel::Warning, std::move(text));
}
void LogError(std::string text) {
  Write(LogLevel::Error, std::move(text));
}
}  // namespace Debug

}  // namespace fpsclient::engine
