// The report as text for a terminal or a job's log.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fpsclient/swarm/report_figures.h"
#include "fpsclient/swarm/swarm_report.h"

namespace fpsclient::swarm {

namespace {

using namespace detail;

// A terminal shows the first few; the document and the page keep all that were kept.
constexpr std::size_t kFailuresPrinted = 10;

// Request names and failure messages come from outside: no control character of theirs reaches
// the terminal.
std::string Clean(const std::string& text) {
  // Each control byte becomes one space, so the text keeps its length. The cast matters where char
  // is signed: the bytes of a multi-byte UTF-8 character would be negative there, compare below
  // 0x20 and be blanked.
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return out;
}

// Width on a terminal: UTF-8 continuation bytes take no column.
std::size_t Columns(const std::string& text) {
  // A continuation byte has 10 as its top two bits, so counting the others counts characters: "é"
  // is 0xC3 0xA9 and counts as 1.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A table whose first `left` columns are flush left (names) and the rest flush right (figures),
// but for a last column marked as text.
class Table {
 public:
  // The head is kept as row 0, so it is measured and printed like the rest. Its size sets the
  // number of columns, and no added row may have more cells than that.
  Table(std::vector<std::string> head, std::size_t left, bool lastIsText)
      : left_(left), lastIsText_(lastIsText) {
    rows_.push_back(std::move(head));
  }
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

  // Two passes: the first finds each column's widest cell, which the second needs before it can
  // pad even the head.
  void Print(std::FILE* out) const {
    std::vector<std::size_t> widths(rows_.front().size(), 0);
    for (const auto& row : rows_) {
      for (std::size_t i = 0; i < row.size(); ++i)
        widths[i] = std::max(widths[i], Columns(row[i]));
    }
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i) {
        const bool flushLeft = i < left_ || (lastIsText_ && i + 1 == row.size());
        // Cannot wrap below zero, since the first pass made the width at least that of this cell.
        const std::string pad(widths[i] - Columns(row[i]), ' ');
        if (i > 0) line += "  ";
        // The last cell gets no padding when flush left: nothing follows it to line up.
        line += flushLeft ? row[i] + (i + 1 == row.size() ? "" : pad) : pad + row[i];
      }
      // An empty last cell would leave its separator behind. For a line of spaces alone,
      // find_last_not_of gives npos, and npos + 1 is 0, so the whole line goes.
      line.erase(line.find_last_not_of(' ') + 1);
      std::fprintf(out, "%s\n", line.c_str());
    }
  }

 private:
  std::vector<std::vector<std::string>> rows_;
  std::size_t left_;
  bool lastIsText_;
};

// The order must match the "count" to "max ms" heads of both tables in PrintReport, which append
// these cells as they come.
std::vector<std::string> LatencyCells(const Histogram& h) {
  return {std::to_string(h.count()), Millis(h.Percentile(0.50)), Millis(h.Percentile(0.90)),
          Millis(h.Percentile(0.99)), Millis(h.max())};
}

}  // namespace

void PrintReport(std::FILE* out, const SwarmReport& report) {
  std::string shards;
  // The separator goes in only once something is there, giving "0/2, 1/2".
  for (const std::string& s : report.shards)
    shards += (shards.empty() ? "" : ", ") + Clean(s);
  // Shard "0/1" is the whole swarm, so it is not mentioned. The temporary strings behind the
  // c_str() calls live until the whole call has ended.
  std::fprintf(out, "Swarm of %llu players playing %s%s, %s\n",
               static_cast<unsigned long long>(report.players), Clean(report.scenario).c_str(),
               shards.empty() || shards == "0/1" ? "" : (" (shards " + shards + ")").c_str(),
               SecondsText(report.seconds).c_str());
  std::fprintf(out, "Plays: %llu started, %llu done, %llu failed, %llu stopped\n",
               static_cast<unsigned long long>(report.started),
               static_cast<unsigned long long>(report.done),
               static_cast<unsigned long long>(report.failed),
               static_cast<unsigned long long>(report.stopped));

  if (!report.failures.empty()) {
    // The total comes from the count of failed plays, not from the list's size: RunSwarm cuts the
    // list to kFailuresKept but leaves the count whole.
    std::fprintf(out, "\nFirst failures (%llu plays failed):\n",
                 static_cast<unsigned long long>(report.failed));
    Table failures({"player", "step", "failure"}, 0, true);
    const std::size_t shown = std::min(report.failures.size(), kFailuresPrinted);
    for (std::size_t i = 0; i < shown; ++i) {
      const PlayerFailure& f = report.failures[i];
      // Step 0 marks a play that failed before its first step, in its setup or its game's launch.
      failures.Add({std::to_string(f.player), std::to_string(f.step), Clean(f.message)});
    }
    failures.Print(out);
    if (shown < report.failures.size()) {
      std::fprintf(out, "(%zu more in the report's document)\n", report.failures.size() - shown);
    }
  }

  std::fprintf(out, "\n");
  if (report.requests.empty()) {
    std::fprintf(out, "No requests.\n");
  } else {
    // One name column flush left, then figures, then the errors as text, which may be long and so
    // stand last.
    Table requests({"request", "count", "p50 ms", "p90 ms", "p99 ms", "max ms", "errors"}, 1, true);
    for (const auto& [name, r] : report.requests) {
      std::vector<std::string> row{Clean(name)};
      for (std::string& cell : LatencyCells(r.latency))
        row.push_back(std::move(cell));
      row.push_back(Clean(ErrorsText(r)));
      requests.Add(std::move(row));
    }
    requests.Print(out);
  }

  if (!report.steps.empty()) {
    std::fprintf(out, "\n");
    // The number and the name are both flush left, and the name's head is blank, so "step" stands
    // over the pair. Numbers start at 1, as in the failures above.
    Table steps({"step", "", "count", "p50 ms", "p90 ms", "p99 ms", "max ms"}, 2, false);
    for (std::size_t i = 0; i < report.steps.size(); ++i) {
      std::vector<std::string> row{std::to_string(i + 1), Clean(report.steps[i].step)};
      for (std::string& cell : LatencyCells(report.steps[i].time))
        row.push_back(std::move(cell));
      steps.Add(std::move(row));
    }
    steps.Print(out);
  }

  const std::uint64_t exchanges = Exchanges(report);
  std::fprintf(out, "\n");
  if (!report.requestsPerSecond.empty()) {
    // The first of equal peaks is taken, and its second is counted from 1: {3, 9, 9} prints 9 at
    // second 2. The average divides by the number of entries, not by report.seconds; the check for
    // an empty list also keeps that division from being by zero.
    const auto peak =
        std::max_element(report.requestsPerSecond.begin(), report.requestsPerSecond.end());
    std::fprintf(out, "Requests a second: %s on average, %llu at most (second %zu)\n",
                 Figures(static_cast<double>(exchanges) /
                         static_cast<double>(report.requestsPerSecond.size()))
                     .c_str(),
                 static_cast<unsigned long long>(*peak),
                 static_cast<std::size_t>(peak - report.requestsPerSecond.begin()) + 1);
  }
  std::fprintf(out, "%s\n%s\n", ProcessorLine(report).c_str(), MemoryLine(report).c_str());
}

}  // namespace fpsclient::swarm
