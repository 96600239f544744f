// The report as a page of its own: one file to keep beside a job's log or mail, opened anywhere
// without a network, so everything is inline and nothing is fetched.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "fpsclient/swarm/report_figures.h"
#include "fpsclient/swarm/swarm_report.h"

namespace fpsclient::swarm {

namespace {

using namespace detail;

// Request names and failure messages come from outside.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Works on one character at a time, so the & of an entity just added is not escaped again.
    // Both quote signs are covered because the result also goes into attributes, such as
    // aria-label in SvgOpen.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Goes into the page unescaped. Its class names must match those the functions below write, such
// as grid, bar and mark. The p50, p90 and p99 rules colour a line's stroke, and the text rules
// after them take that stroke off the labels again.
const char* kStyle = R"(
body { margin: 0 auto; max-width: 1000px; padding: 12px 24px 40px; background: #fbfbfc;
  color: #1f2328; font: 14px/1.4 "DejaVu Sans", sans-serif; }
h1 { font-size: 20px; margin: 12px 0 4px; }
h2 { font-size: 16px; margin: 28px 0 6px; border-bottom: 1px solid #d0d4da; padding-bottom: 3px; }
p { margin: 4px 0; }
table { border-collapse: collapse; margin: 6px 0; }
th, td { padding: 3px 10px; text-align: right; border-bottom: 1px solid #e4e7eb;
  vertical-align: top; }
th { font-weight: bold; background: #eef0f3; }
th.text, td.text { text-align: left; }
td.text { overflow-wrap: anywhere; }
figure { margin: 10px 0 18px; }
figcaption { margin-bottom: 2px; }
svg { display: block; background: #fff; border: 1px solid #e4e7eb; }
svg text { font: 11px "DejaVu Sans", sans-serif; fill: #57606a; }
svg .axis { stroke: #8c959f; stroke-width: 1; }
svg .grid { stroke: #eaeef2; stroke-width: 1; }
svg .bar { fill: #4a7fc1; }
svg .mark { stroke-width: 1.5; stroke-dasharray: 4 3; }
svg .p50 { stroke: #2da44e; } svg .p90 { stroke: #bf8700; } svg .p99 { stroke: #cf222e; }
svg text.p50 { fill: #2da44e; stroke: none; } svg text.p90 { fill: #9a6700; stroke: none; }
svg text.p99 { fill: #cf222e; stroke: none; }
svg .rate { fill: none; stroke: #4a7fc1; stroke-width: 1.5; }
svg .under { fill: #4a7fc1; fill-opacity: 0.15; stroke: none; }
)";

// The frame both pictures share: its size and the plot's margins.
constexpr double kWidth = 760, kHeight = 210;
// The top margin of 34 holds the three rows of mark names, with baselines at 11, 22 and 33, and
// the bottom one the axis labels 16 below the plot. What is left is a plot of 688 by 148.
constexpr double kLeft = 56, kRight = 16, kTop = 34, kBottom = 28;
constexpr double kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;

// Leaves the svg element open; the picture functions add the closing tag. Only label is escaped,
// so cls has to be a plain class name.
std::string SvgOpen(const std::string& cls, const std::string& label) {
  return "<svg class=\"" + cls + "\" role=\"img\" aria-label=\"" + Escape(label) + "\" width=\"" +
         Num(kWidth) + "\" height=\"" + Num(kHeight) + "\" viewBox=\"0 0 " + Num(kWidth) + " " +
         Num(kHeight) + "\">\n<title>" + Escape(label) + "</title>\n";
}

std::string Label(double x, double y, const std::string& text, const char* anchor,
                  const std::string& cls = "") {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\"" +
         (cls.empty() ? "" : " class=\"" + cls + "\"") + ">" + Escape(text) + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& cls) {
  return "<line class=\"" + cls + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" +
         Num(x2) + "\" y2=\"" + Num(y2) + "\"/>\n";
}

std::string Empty(const std::string& svg) {
  return svg + Label(kWidth / 2, kHeight / 2, "no exchanges", "middle") + "</svg>\n";
}

// A decade of microseconds as people say it: 1 µs, 10 ms, 100 s.
std::string Decade(int power) {
  // Three powers make one unit and the rest become zeros: 4 gives unit 1 and one zero, 10 ms. From
  // 6 on the unit stays s, so 9 reads 1000 s.
  static const char* units[] = {"µs", "ms", "s"};
  const int unit = std::min(power / 3, 2);
  return "1" + std::string(power - 3 * unit, '0') + " " + units[unit];
}

// Bars per bucket over a time axis in powers of ten, so that 1 ms and 1 s answers both show; the
// p50, p90 and p99 marked on it.
std::string LatencyPicture(const std::string& name, const Histogram& h) {
  std::string svg = SvgOpen("latency", "latency of " + name);
  const auto& buckets = h.buckets();
  // Leading empty buckets are skipped so the axis starts near the fastest answer. Finding no
  // bucket with a count ends the empty case here, so tallest below is at least 1.
  std::size_t first = 0;
  while (first < buckets.size() && buckets[first] == 0)
    ++first;
  if (first == buckets.size()) return Empty(svg);

  // One past a value, so 0 µs has a place on the logarithmic axis.
  const auto log = [](double micros) { return std::log10(micros + 1); };
  // The axis runs over whole decades around the filled buckets. A single value of 1000 µs lies in
  // the bucket from 992 to 1008: log gives 2.997 and 3.004, so low is 2 and high is 4.
  const int low =
      static_cast<int>(std::floor(log(static_cast<double>(Histogram::BucketLow(first)))));
  int high = static_cast<int>(
      std::ceil(log(static_cast<double>(Histogram::BucketHigh(buckets.size() - 1)))));
  // x divides by high - low, so the axis needs at least one decade.
  high = std::max(high, low + 1);
  const auto x = [&](double micros) {
    return kLeft + (log(micros) - low) / (high - low) * kPlotWidth;
  };
  const std::uint64_t tallest = *std::max_element(buckets.begin(), buckets.end());
  const double bottom = kTop + kPlotHeight;

  for (int power = low; power <= high; ++power) {
    // The - 1 undoes the + 1 inside log, which puts each line exactly at a whole power of the
    // axis.
    const double at = x(std::pow(10.0, power) - 1);
    svg += Line(at, kTop, at, bottom, "grid");
    svg += Label(at, bottom + 16, Decade(power), power == high ? "end" : "middle");
  }
  svg += Line(kLeft, bottom, kLeft + kPlotWidth, bottom, "axis");
  svg += Line(kLeft, kTop, kLeft, bottom, "axis");
  svg += Label(kLeft - 6, kTop + 4, std::to_string(tallest), "end");
  svg += Label(kLeft - 6, bottom, "0", "end");

  for (std::size_t i = first; i < buckets.size(); ++i) {
    if (buckets[i] == 0) continue;
    const double from = x(static_cast<double>(Histogram::BucketLow(i)));
    const double to = x(static_cast<double>(Histogram::BucketHigh(i)));
    // One pixel at least, or a lone slow exchange beside a bucket of 10000 would be 0.0148 high
    // and disappear. The same floor holds for the width.
    const double height =
        std::max(1.0, static_cast<double>(buckets[i]) / static_cast<double>(tallest) * kPlotHeight);
    svg += "<rect class=\"bar\" x=\"" + Num(from) + "\" y=\"" + Num(bottom - height) +
           "\" width=\"" + Num(std::max(to - from, 1.0)) + "\" height=\"" + Num(height) +
           "\"><title>" + Millis(Histogram::BucketLow(i)) + " to " +
           Millis(Histogram::BucketHigh(i)) + " ms: " + std::to_string(buckets[i]) +
           "</title></rect>\n";
  }

  // The marks' names on three rows above the plot, so close ones stay readable.
  const std::pair<const char*, double> marks[] = {{"p50", 0.50}, {"p90", 0.90}, {"p99", 0.99}};
  double row = 10;
  for (const auto& [mark, fraction] : marks) {
    const std::uint64_t value = h.Percentile(fraction);
    const double at = x(static_cast<double>(value));
    svg += Line(at, row + 2, at, bottom, std::string("mark ") + mark);
    // Past 80% of the plot, at 606.4, the name is written to the left of its line so that it stays
    // inside the picture.
    const bool late = at > kLeft + kPlotWidth * 0.8;
    svg += Label(at + (late ? -4 : 4), row + 1, std::string(mark) + " " + Millis(value) + " ms",
                 late ? "end" : "start", mark);
    row += 11;
  }
  return svg + "</svg>\n";
}

// The exchanges that ended in each second, as steps over the run's time.
std::string RatePicture(const std::vector<std::uint64_t>& perSecond) {
  std::string svg = SvgOpen("rate", "requests a second over time");
  if (perSecond.empty()) return Empty(svg);
  // max_element may be read only because the list is not empty here. The floor of 1 keeps y from
  // dividing by 0 when no exchange ended in any second.
  const std::uint64_t peak =
      std::max<std::uint64_t>(1, *std::max_element(perSecond.begin(), perSecond.end()));
  const double bottom = kTop + kPlotHeight;
  const double n = static_cast<double>(perSecond.size());
  const auto x = [&](double second) { return kLeft + second / n * kPlotWidth; };
  const auto y = [&](std::uint64_t v) {
    return bottom - static_cast<double>(v) / static_cast<double>(peak) * kPlotHeight;
  };

  for (int tick = 0; tick <= 4; ++tick) {
    // Five ticks whatever the length: a run of 10 seconds gets 0, 2.50, 5.00, 7.50 and 10.0.
    const double second = n * tick / 4;
    svg += Line(x(second), kTop, x(second), bottom, "grid");
    svg += Label(x(second), bottom + 16, Figures(second) + " s", tick == 4 ? "end" : "middle");
  }
  svg += Line(kLeft, y(peak), kLeft + kPlotWidth, y(peak), "grid");
  svg += Line(kLeft, bottom, kLeft + kPlotWidth, bottom, "axis");
  svg += Line(kLeft, kTop, kLeft, bottom, "axis");
  svg += Label(kLeft - 6, y(peak) + 4, std::to_string(peak), "end");
  svg += Label(kLeft - 6, bottom, "0", "end");
  svg += Label(kLeft, 16, "exchanges ended a second", "start");

  std::string points;
  for (std::size_t i = 0; i < perSecond.size(); ++i) {
    // Each second adds two points at one height, its start and its end, and the next second's
    // first point makes the upright step. Counts of 2 and 4 give 56,108 400,108 400,34 744,34.
    const std::string level = Num(y(perSecond[i]));
    points += Num(x(static_cast<double>(i))) + "," + level + " " +
              Num(x(static_cast<double>(i + 1))) + "," + level + " ";
  }
  // The same points with both ends taken down to the axis enclose the area. It is drawn before the
  // polyline, so the line lies on top.
  svg += "<polygon class=\"under\" points=\"" + Num(x(0)) + "," + Num(bottom) + " " + points +
         Num(x(n)) + "," + Num(bottom) + "\"/>\n";
  svg += "<polyline class=\"rate\" points=\"" + points + "\"/>\n";
  return svg + "</svg>\n";
}

// Escapes its text, so callers pass it raw; escaping beforehand would show the entities on the
// page.
std::string Cell(const std::string& text, bool isText = false) {
  return std::string(isText ? "<td class=\"text\">" : "<td>") + Escape(text) + "</td>";
}

// The first `textColumns` columns and, if `lastIsText`, the last hold text, the others figures.
std::string Head(std::initializer_list<const char*> names, std::size_t textColumns,
                 bool lastIsText) {
  std::string row = "<tr>";
  std::size_t i = 0;
  for (const char* name : names) {
    const bool text = i < textColumns || (lastIsText && i + 1 == names.size());
    row += std::string(text ? "<th class=\"text\">" : "<th>") + name + "</th>";
    ++i;
  }
  return row + "</tr>\n";
}

// Gives five cells in the order count, p50, p90, p99, max; the headings of both tables that use it
// have to name them in that order.
std::string LatencyCells(const Histogram& h) {
  return Cell(std::to_string(h.count())) + Cell(Millis(h.Percentile(0.50))) +
         Cell(Millis(h.Percentile(0.90))) + Cell(Millis(h.Percentile(0.99))) +
         Cell(Millis(h.max()));
}

}  // namespace

// Builds the page from top to bottom as one string. Plain text is escaped here or in Cell, while
// the results of the picture and cell functions are already markup and are added as they are;
// escaping them would show their tags. The sections for steps and failures appear only if they
// have rows.
std::string ReportPage(const SwarmReport& report) {
  const std::string title =
      "Swarm of " + std::to_string(report.players) + " players playing " + report.scenario;
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      Escape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  page += "<h1>" + Escape(title) + "</h1>\n";
  std::string shards;
  for (const std::string& s : report.shards)
    shards += (shards.empty() ? "" : ", ") + s;
  page += "<p>" + Escape(SecondsText(report.seconds)) +
          (shards.empty() ? "" : "; shards " + Escape(shards)) + "</p>\n";
  page += "<p>Plays: " + std::to_string(report.started) + " started, " +
          std::to_string(report.done) + " done, " + std::to_string(report.failed) + " failed, " +
          std::to_string(report.stopped) + " stopped</p>\n";

  page +=
      "<p>" + Escape(ProcessorLine(report)) + "</p>\n<p>" + Escape(MemoryLine(report)) + "</p>\n";

  page += "<h2>Requests</h2>\n";
  if (report.requests.empty()) {
    page += "<p>No requests.</p>\n";
  } else {
    page += "<table>\n" +
            Head({"request", "count", "p50 ms", "p90 ms", "p99 ms", "max ms", "errors"}, 1, true);
    for (const auto& [name, r] : report.requests) {
      page += "<tr>" + Cell(name, true) + LatencyCells(r.latency) + Cell(ErrorsText(r), true) +
              "</tr>\n";
    }
    page += "</table>\n";
  }

  // Needs no check for an empty list, since RatePicture answers one with its own placeholder.
  page += "<h2>Requests a second</h2>\n" + RatePicture(report.requestsPerSecond);

  page += "<h2>Latency by request</h2>\n";
  // Walks the requests in the same order as the table above. A request without a recorded exchange
  // still gets a figure, with the text of Empty in it.
  for (const auto& [name, r] : report.requests) {
    page += "<figure>\n<figcaption>" + Escape(name) + ": " + std::to_string(r.latency.count()) +
            " exchanges</figcaption>\n" + LatencyPicture(name, r.latency) + "</figure>\n";
  }

  if (!report.steps.empty()) {
    page += "<h2>Steps</h2>\n<table>\n" +
            Head({"", "step", "count", "p50 ms", "p90 ms", "p99 ms", "max ms"}, 2, false);
    for (std::size_t i = 0; i < report.steps.size(); ++i) {
      page += "<tr>" + Cell(std::to_string(i + 1), true) + Cell(report.steps[i].step, true) +
              LatencyCells(report.steps[i].time) + "</tr>\n";
    }
    page += "</table>\n";
  }

  if (!report.failures.empty()) {
    // The first number is the rows listed here, the second the failed count also shown in the line
    // of plays, so the two may differ.
    page += "<h2>First failures</h2>\n<p>" + std::to_string(report.failures.size()) + " of " +
            std::to_string(report.failed) + " failed plays</p>\n<table>\n" +
            Head({"player", "step", "failure"}, 0, true);
    for (const PlayerFailure& f : report.failures) {
      page += "<tr>" + Cell(std::to_string(f.player)) + Cell(std::to_string(f.step)) +
              Cell(f.message, true) + "</tr>\n";
    }
    page += "</table>\n";
  }
  return page + "</body>\n</html>\n";
}

}  // namespace fpsclient::swarm
