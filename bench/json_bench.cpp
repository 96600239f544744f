// Reading and writing time and memory of Json against RapidJSON (default and full-precision
// number reading) and simdjson (DOM reading) on the same documents: three well-known public ones
// (scripts/bench_data.sh puts them in bench/data/), a 20 MB match history and a million short
// decimals made here. The
// libraries take turns: every round times each of them once on each document, and the best round
// counts, so that load on a shared machine hits them alike. A document whose file is missing is
// left out with a note.
//
//   json_bench [rounds [part]]   (rounds 15 by default; the part one of the document names,
//                                 "doubles" or "sizes", all of them by default)

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include "fpsclient/api/json.h"
#include "fpsclient/api/json_double.h"

namespace fpsclient {
namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A match-history answer as the backend sends it, with `records` matches.
std::string MatchHistory(int records) {
  static const char* const kGames[] = {"Train Arena", "Desert Strike", "Night Ops"};
  static const char* const kPlayers[] = {"Rohit_07", "  ", "Aarav Sharma", "", "sniperQueen"};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::ostringstream text;
  text << "{\"status\":1,\"test\":0,\"data\":[";
  for (int i = 0; i < records; ++i) {
    const bool won = next() % 2 == 0;
    text << (i ? "," : "") << "{\"game\":\"" << kGames[next() % 3] << "\",\"opponentPlayer\":\""
         << kPlayers[next() % 5] << "\",\"betAmount\":20,\"winAmount\":" << (won ? 36.5 : 0.0)
         << ",\"winStatus\":" << (won ? 1 : 0) << ",\"gamePlayedOn\":\"2024-0" << 1 + next() % 9
         << "-1" << next() % 10 << " 1" << next() % 10 << ":" << 10 + next() % 50 << ":"
         << 10 + next() % 50 << "\"}";
  }
  text << "]}";
  return text.str();
}

// A list of `count` decimals of two and three significant digits from 0.01 to 99.9, as amounts,
// percentages and ratios are: the writer's doubles without the long coordinates of canada.json.
std::string ShortDecimals(int count) {
  std::uint32_t seed = 67890;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    const unsigned significand = 10 + (next() >> 8) % 990;
    const unsigned places = 1 + (next() >> 8) % 3;  // digits after the point
    std::string digits = std::to_string(significand);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, ".");
    if (i) text += ',';
    text += digits;
  }
  text += ']';
  return text;
}

// Heap bytes in use, from the C library's own books: counts malloc and operator new alike.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double Seconds(const std::function<void()>& run, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i)
    run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

struct Contender {
  const char* name;
  std::function<void(const std::string&)> read;               // reads and drops the tree
  std::function<std::size_t(const std::string&)> readMemory;  // heap bytes the tree holds
  std::function<void()> write;                                // writes a tree read beforehand
};

template <unsigned kFlags>
std::size_t RapidMemory(const std::string& text) {
  const std::size_t before = HeapInUse();
  rapidjson::Document doc;
  doc.Parse<kFlags>(text.data(), text.size());
  return HeapInUse() - before;
}

struct Figures {
  double read = 1e9, write = 1e9;
  std::size_t memory = 0;
};

void Run(const std::string& name, const std::string& text, int rounds) {
  const Json::Result ours = Json::Deserialize(text);
  rapidjson::Document rapid;
  rapid.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  simdjson::dom::parser simdParser;
  const simdjson::padded_string padded(text);

  std::vector<Contender> contenders = {
      {"Json", [](const std::string& t) { Json::Result r = Json::Deserialize(t); },
       [](const std::string& t) {
         const std::size_t before = HeapInUse();
         const Json::Result r = Json::Deserialize(t);
         return HeapInUse() - before;
       },
       [&ours] { std::string out = Json::Serialize(ours.value); }},
      {"RapidJSON",
       [](const std::string& t) {
         rapidjson::Document d;
         d.Parse(t.data(), t.size());
       },
       RapidMemory<rapidjson::kParseDefaultFlags>,
       [&rapid] {
         rapidjson::StringBuffer buffer;
         rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
         rapid.Accept(writer);
       }},
      {"RapidJSON full",
       [](const std::string& t) {
         rapidjson::Document d;
         d.Parse<rapidjson::kParseFullPrecisionFlag>(t.data(), t.size());
       },
       RapidMemory<rapidjson::kParseFullPrecisionFlag>, nullptr},
      {"simdjson",
       [&simdParser, &padded](const std::string&) {
         simdjson::dom::element e;
         if (simdParser.parse(padded).get(e)) std::abort();
       },
       [&padded](const std::string&) {
         const std::size_t before = HeapInUse();
         simdjson::dom::parser parser;
         simdjson::dom::element e;
         if (parser.parse(padded).get(e)) std::abort();
         return HeapInUse() - before;
       },
       nullptr},
  };
  // Enough repeats per round for about 20 ms of work.
  const double once = Seconds([&] { contenders[0].read(text); }, 1);
  const int times = std::clamp(static_cast<int>(0.02 / std::max(once, 1e-7)), 1, 10000);

  std::vector<Figures> figures(contenders.size());
  for (std::size_t i = 0; i < contenders.size(); ++i)
    figures[i].memory = contenders[i].readMemory(text);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      Contender& c = contenders[i];
      figures[i].read = std::min(figures[i].read, Seconds([&] { c.read(text); }, times));
      if (c.write) figures[i].write = std::min(figures[i].write, Seconds(c.write, times));
    }
  }

  const double mb = text.size() / 1e6;
  std::printf("\n%s (%.1f MB)\n", name.c_str(), mb);
  std::printf("  %-15s %10s %9s %12s %10s %9s\n", "", "read ms", "MB/s", "memory MB", "write ms",
              "MB/s");
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    const Figures& f = figures[i];
    std::printf("  %-15s %10.3f %9.0f %12.2f", contenders[i].name, f.read * 1e3, mb / f.read,
                f.memory / 1e6);
    if (contenders[i].write) {
      std::printf(" %10.3f %9.0f", f.write * 1e3, mb / f.write);
    }
    std::printf("\n");
  }
  const Figures& json = figures[0];
  std::printf(
      "  speed, their time / Json's (above 1: Json faster): RapidJSON read %.2f (full precision "
      "%.2f), write %.2f; simdjson read %.2f\n",
      figures[1].read / json.read, figures[2].read / json.read, figures[1].write / json.write,
      figures[3].read / json.read);
  std::printf("  memory, Json's / RapidJSON's (below 1: Json smaller): %.2f\n",
              static_cast<double>(json.memory) / figures[1].memory);
}

// Best-of-rounds seconds of each of several runs, taking turns within every round.
std::vector<double> BestOfTurns(const std::vector<std::function<void()>>& runs, int rounds,
                                int times = 1) {
  std::vector<double> best(runs.size(), 1e9);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < runs.size(); ++i)
      best[i] = std::min(best[i], Seconds(runs[i], times));
  }
  return best;
}

// A million doubles of each kind written as a list by Json and by RapidJSON, and the doubles
// alone by WriteDouble and by the library's std::to_chars in its shortest form and own notation,
// which is the least a writer built on it would spend (the writer's notation and ".0" would come
// on top). Short ones are what a game sends most: amounts, percentages, scores.
void ProbeDoubles(int rounds) {
  std::uint32_t seed = 67890;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  static const double kTen[] = {1, 10, 100, 1000};
  auto shortOnes = [&](unsigned low, unsigned high) {
    std::vector<double> values;
    for (int i = 0; i < 1000000; ++i)
      values.push_back((low + (next() >> 8) % (high - low)) / kTen[1 + (next() >> 8) % 3]);
    return values;
  };
  std::mt19937_64 random(20240229);
  std::uniform_real_distribution<double> degrees(-180.0, 180.0);
  std::vector<double> longOnes;
  for (int i = 0; i < 1000000; ++i)
    longOnes.push_back(degrees(random));
  const std::pair<const char*, std::vector<double>> kinds[] = {
      {"2 significant digits", shortOnes(10, 100)},
      {"3 significant digits", shortOnes(100, 1000)},
      {"17 significant digits", std::move(longOnes)},
  };

  std::vector<char> buffer(1000000 * (kDoubleRoom + 1));
  std::size_t written = 0;
  auto alone = [&](const std::vector<double>& values, bool ours) {
    return [&values, &buffer, &written, ours] {
      char* out = buffer.data();
      for (double value : values) {
        out = ours ? WriteDouble(out, value) : std::to_chars(out, out + kDoubleRoom, value).ptr;
        *out++ = ',';
      }
      written += out - buffer.data();
    };
  };
  std::printf("\ndoubles (1,000,000 of each kind)\n");
  std::printf("  %-22s %8s %12s %6s %14s %17s %6s\n", "", "Json ms", "RapidJSON ms", "ratio",
              "WriteDouble ms", "std::to_chars ms", "ratio");
  for (const auto& [name, values] : kinds) {
    Json::List list;
    list.reserve(values.size());
    rapidjson::Document rapid;
    rapid.SetArray().Reserve(static_cast<rapidjson::SizeType>(values.size()), rapid.GetAllocator());
    for (double value : values) {
      list.push_back(value);
      rapid.PushBack(value, rapid.GetAllocator());
    }
    const Json::Value ours(std::move(list));
    const std::vector<double> best =
        BestOfTurns({[&ours, &written] { written += Json::Serialize(ours).size(); },
                     [&rapid, &written] {
                       rapidjson::StringBuffer text;
                       rapidjson::Writer<rapidjson::StringBuffer> writer(text);
                       rapid.Accept(writer);
                       written += text.GetSize();
                     },
                     alone(values, true), alone(values, false)},
                    rounds);
    std::printf("  %-22s %8.2f %12.2f %6.2f %14.2f %17.2f %6.2f\n", name, best[0] * 1e3,
                best[1] * 1e3, best[1] / best[0], best[2] * 1e3, best[3] * 1e3, best[3] / best[2]);
  }
  std::printf(
      "  ratios: RapidJSON's time / Json's, std::to_chars's / WriteDouble's (above 1: ours "
      "faster)\n");
  if (written == 0) std::abort();
}

// Match records of 1, 10 and 100 MB written by both writers in turns: the cost of a byte should
// not grow with the size of the text.
void ProbeSizes(int rounds) {
  struct Size {
    const char* name;
    std::size_t bytes;
    Json::Result ours;
    rapidjson::Document rapid;
  };
  Size sizes[] = {{"1 MB", 0, {}, {}}, {"10 MB", 0, {}, {}}, {"100 MB", 0, {}, {}}};
  int records = 7500;  // about 133 bytes each
  for (Size& size : sizes) {
    const std::string text = MatchHistory(records);
    size.bytes = text.size();
    size.ours = Json::Deserialize(text);
    size.rapid.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    records *= 10;
  }
  std::size_t written = 0;
  std::printf("\nmatch records by size (ns per byte written)\n");
  std::printf("  %-8s %10s %10s %6s\n", "", "Json", "RapidJSON", "ratio");
  for (Size& size : sizes) {
    const int times = 1;
    const std::vector<double> best =
        BestOfTurns({[&size, &written] { written += Json::Serialize(size.ours.value).size(); },
                     [&size, &written] {
                       rapidjson::StringBuffer text;
                       rapidjson::Writer<rapidjson::StringBuffer> writer(text);
                       size.rapid.Accept(writer);
                       written += text.GetSize();
                     }},
                    rounds, times);
    std::printf("  %-8s %10.3f %10.3f %6.2f\n", size.name, best[0] * 1e9 / size.bytes,
                best[1] * 1e9 / size.bytes, best[1] / best[0]);
  }
  std::printf("  ratio = RapidJSON's time / Json's: above 1 is Json faster\n");
  if (written == 0) std::abort();
}

}  // namespace
}  // namespace fpsclient

int main(int argc, char** argv) {
  using fpsclient::MatchHistory, fpsclient::ReadFile, fpsclient::Run, fpsclient::ShortDecimals;
  // A first argument that is a number is the rounds; others (scripts/bench.sh passes its own
  // on to every benchmark) are not for this one. A second names the one part to run.
  const bool counted = argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0]));
  const int rounds = counted ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string only = counted && argc > 2 ? argv[2] : "";
  auto wanted = [&only](const std::string& part) { return only.empty() || only == part; };
  for (const char* name : {"twitter.json", "citm_catalog.json", "canada.json"}) {
    if (!wanted(name)) continue;
    const std::string path = std::string(FPS_BENCH_DATA_DIR) + "/" + name;
    const std::optional<std::string> text = ReadFile(path);
    if (!text) {
      std::fprintf(stderr,
                   "json_bench: %s is missing, left out (scripts/bench_data.sh fetches it)\n",
                   path.c_str());
      continue;
    }
    Run(name, *text, rounds);
  }
  if (wanted("match_history")) Run("match_history", MatchHistory(150000), rounds);
  if (wanted("short_decimals")) Run("short_decimals", ShortDecimals(1000000), rounds);
  if (wanted("doubles")) fpsclient::ProbeDoubles(rounds);
  if (wanted("sizes")) fpsclient::ProbeSizes(rounds);
  return 0;
}
