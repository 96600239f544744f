// The report for people: the text a terminal shows, and the page of its own with its pictures.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fpsclient/swarm/swarm_report.h"
#include "swarm/report_fixture.h"

namespace fpsclient::swarm {

namespace {

using testing_support::kCatalogue;
using testing_support::kProfile;
using testing_support::kSignIn;
using testing_support::MadeUpReport;

// Renders made-up swarm reports in both forms meant for people, the terminal text of PrintReport
// and the HTML page of ReportPage, and checks the resulting strings by searching them. The
// terminal tests go through Printed, which captures the output in memory, and LineOf, which picks
// out one row so that columns can be compared by position. The page tests count pictures and marks
// with Occurrences, and look for markup that must or must not be there. Each test builds its own
// report, so none depends on another having run.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

std::string Printed(const SwarmReport& report) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // The stream sets buffer and size only when it is flushed or closed, so fclose has to come
  // before either is read. The buffer is then the caller's to free, which is why the text is
  // copied out first.
  std::FILE* out = open_memstream(&buffer, &size);
  PrintReport(out, report);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline and gives no extra line for one at the very end: "a\n\nb\n" becomes
  // "a", "" and "b".
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The line that begins with `start`; "" when none does.
std::string LineOf(const std::string& text, const std::string& start) {
  for (const std::string& line : Lines(text)) {
    // With 0 as the last position allowed, rfind can match only at the line's start, which makes
    // this a prefix test.
    if (line.rfind(start, 0) == 0) return line;
  }
  return "";
}

// A report whose outside texts (a request's name, a failure's message) try to be markup.
SwarmReport HostileReport() {
  SwarmReport report = MadeUpReport(100);
  report.failures[0].message = "<script>alert(1)</script> & \"quoted\"";
  report.requests["GET /api/<b>x</b>"].latency.Record(1200);
  // The added exchange is counted in a second too, so the per-second counts still add up to the
  // recorded exchanges, as ReportFromJson demands of a document.
  report.requestsPerSecond[0] += 1;
  return report;
}

TEST(ReportTextTest, PlaysRequestsAndStepsPrintInColumns) {
  const SwarmReport report = MadeUpReport(200);
  const std::string text = Printed(report);
  EXPECT_NE(text.find("Swarm of 200 players playing swarm_signin.json"), std::string::npos) << text;
  EXPECT_NE(text.find("Plays: 200 started, " + std::to_string(report.done) + " done, " +
                      std::to_string(report.failed) + " failed, 0 stopped"),
            std::string::npos)
      << text;
  // The first ten failures by player; the rest are in the document.
  EXPECT_NE(text.find("player 66: the profile said 503"), std::string::npos) << text;
  // Player 66 is still among the ten printed and player 73 is not, so these two lines pin where
  // the list is cut.
  EXPECT_EQ(text.find("player 73:"), std::string::npos) << text;
  EXPECT_NE(text.find("(" + std::to_string(report.failures.size() - 10) + " more in the report"),
            std::string::npos)
      << text;

  // Each figure ends under the end of its column's head.
  const std::string head = LineOf(text, "request ");
  ASSERT_FALSE(head.empty()) << text;
  const std::string profile = LineOf(text, kProfile);
  const Histogram& latency = report.requests.at(kProfile).latency;
  // The two spaces are the gap after the column; they keep the search from stopping at a longer
  // number that merely begins with these digits.
  const std::string count = std::to_string(latency.count()) + "  ";
  ASSERT_NE(profile.find(count), std::string::npos) << profile;
  // Taking the two spaces off again gives the position just after the last digit. A count of 187
  // found at 30 ends at 33, so "count" must start at 28.
  EXPECT_EQ(profile.find(count) + count.size() - 2, head.find("count") + 5) << head << "\n"
                                                                            << profile;
  // The max (in milliseconds, to about three figures) ends where its head does.
  const std::size_t maxEnd = head.find("max ms") + 6;
  // The row must reach past the column, or the substr calls below could throw instead of failing
  // with a message.
  ASSERT_LT(maxEnd, profile.size()) << profile;
  // Searches backwards from the figure's last character to the space before it; the figure starts
  // one further on.
  const std::size_t maxStart = profile.rfind(' ', maxEnd - 1) + 1;
  EXPECT_EQ(profile.substr(maxEnd, 2), "  ") << head << "\n" << profile;
  // The histogram holds microseconds and the table shows milliseconds, hence the division by 1000
  // and the tolerance for rounding.
  EXPECT_NEAR(std::stod(profile.substr(maxStart, maxEnd - maxStart)),
              static_cast<double>(latency.max()) / 1000, 0.01)
      << head << "\n"
      << profile;
  EXPECT_NE(profile.find("http 503: " +
                         std::to_string(report.requests.at(kProfile).errors.at("http 503"))),
            std::string::npos)
      << profile;
  EXPECT_NE(LineOf(text, kCatalogue).find("time out: "), std::string::npos) << text;
  EXPECT_NE(text.find("load \"MainMenu\""), std::string::npos) << text;
  EXPECT_NE(text.find(" a request"), std::string::npos) << text;
  EXPECT_NE(text.find("KiB a player"), std::string::npos) << text;
}

TEST(ReportTextTest, OutsideTextReachesTheTerminalWithoutItsControlCharacters) {
  SwarmReport report = MadeUpReport(20);
  // Holds an escape sequence that clears a terminal, and a newline that could pass off the rest as
  // a line of the report.
  report.failures[0].message = "gone\x1b[2J\nfake line\r";
  report.requests["GET /\x1b]0;title\x07"].latency.Record(10);
  report.requestsPerSecond[0] += 1;
  const std::string text = Printed(report);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;
  // The report has newlines of its own, so their absence can't be checked as for the other
  // characters; instead no line may begin with the injected text.
  EXPECT_EQ(LineOf(text, "fake line"), "") << text;
}

TEST(ReportPageTest, ThePageDrawsEachRequestsHistogramAndTheRateAndFetchesNothing) {
  const SwarmReport report = MadeUpReport(200);
  const std::string page = ReportPage(report);
  ASSERT_EQ(report.requests.size(), 3u);
  // One latency picture for each request and one rate picture for the whole swarm: 3 + 1 = 4 here.
  EXPECT_EQ(Occurrences(page, "<svg"), report.requests.size() + 1);
  EXPECT_EQ(Occurrences(page, "<svg class=\"latency\""), report.requests.size());
  EXPECT_EQ(Occurrences(page, "<svg class=\"rate\""), 1u);
  for (const auto& [name, stats] : report.requests) {
    EXPECT_NE(page.find("aria-label=\"latency of " + name + "\""), std::string::npos) << name;
  }
  // Each histogram marks its three percentiles.
  for (const char* mark : {"class=\"mark p50\"", "class=\"mark p90\"", "class=\"mark p99\""}) {
    EXPECT_EQ(Occurrences(page, mark), report.requests.size()) << mark;
  }
  // Nothing from outside: no address, script, font, picture or style sheet.
  for (const char* outside : {"http://", "https://", "<script", "@import", "@font-face", "url(",
                              "src=", "href=", "<img", "<link"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("\"DejaVu Sans\", sans-serif"), std::string::npos);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

TEST(ReportPageTest, TextsFromOutsideComeOutEscaped) {
  const std::string page = ReportPage(HostileReport());
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  // The ampersand has to be escaped before or together with the brackets: done after them, it
  // would turn "&lt;" into "&amp;lt;".
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;quoted&quot;"),
            std::string::npos);
  EXPECT_NE(page.find("GET /api/&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(Occurrences(page, "<svg"), HostileReport().requests.size() + 1);
}

TEST(ReportPageTest, AReportWithoutExchangesStillHasItsPictures) {
  SwarmReport report;
  report.scenario = "quiet.json";
  report.players = 1;
  // Indexing alone inserts the request with an empty histogram, so it is listed though nothing was
  // recorded.
  report.requests[kSignIn];  // asked for, never ended
  const std::string page = ReportPage(report);
  EXPECT_EQ(Occurrences(page, "<svg"), 2u);
  // Both the request's latency picture and the rate picture must say so.
  EXPECT_EQ(Occurrences(page, "no exchanges"), 2u);
}

}  // namespace

}  // namespace fpsclient::swarm
