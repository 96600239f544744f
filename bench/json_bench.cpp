// Reading and writing throughput of Json against nlohmann::json on the same documents: three
// well-known public ones (scripts/bench_data.sh puts them in bench/data/) and a large match history
// made here. Bytes per second count the document's text for both directions, so the figures of the
// two libraries compare directly. A document whose file is missing is left out with a note.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/json.h"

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
         << kPlayers[next() % 5] << "\",\"betAmount\":20,\"winAmount\":" << (won ? 36 : 0)
         << ",\"winStatus\":" << (won ? 1 : 0) << ",\"gamePlayedOn\":\"2024-0" << 1 + next() % 9
         << "-1" << next() % 10 << " 1" << next() % 10 << ":" << 10 + next() % 50 << ":"
         << 10 + next() % 50 << "\"}";
  }
  text << "]}";
  return text.str();
}

struct Document {
  std::string name;
  std::string text;
  Json::Value tree;
  nlohmann::json other;
};

void ReadJson(benchmark::State& state, const Document* doc) {
  for (auto _ : state) {
    Json::Result result = Json::Deserialize(doc->text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(doc->text.size()));
}

void ReadNlohmann(benchmark::State& state, const Document* doc) {
  for (auto _ : state) {
    nlohmann::json tree = nlohmann::json::parse(doc->text);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(doc->text.size()));
}

void WriteJson(benchmark::State& state, const Document* doc) {
  for (auto _ : state) {
    std::string text = Json::Serialize(doc->tree);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(doc->text.size()));
}

void WriteNlohmann(benchmark::State& state, const Document* doc) {
  for (auto _ : state) {
    std::string text = doc->other.dump();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(doc->text.size()));
}

std::vector<std::unique_ptr<Document>> LoadDocuments() {
  std::vector<std::unique_ptr<Document>> documents;
  for (const char* name : {"twitter.json", "citm_catalog.json", "canada.json"}) {
    const std::string path = std::string(FPS_BENCH_DATA_DIR) + "/" + name;
    std::optional<std::string> text = ReadFile(path);
    if (!text) {
      std::fprintf(stderr,
                   "json_bench: %s is missing, left out (scripts/bench_data.sh fetches it)\n",
                   path.c_str());
      continue;
    }
    documents.push_back(std::make_unique<Document>(Document{name, std::move(*text), {}, {}}));
  }
  documents.push_back(
      std::make_unique<Document>(Document{"match_history", MatchHistory(20000), {}, {}}));
  for (auto& doc : documents) {
    doc->tree = Json::Deserialize(doc->text).value;
    doc->other = nlohmann::json::parse(doc->text);
  }
  return documents;
}

const bool registered = [] {
  static const std::vector<std::unique_ptr<Document>> documents = LoadDocuments();
  for (const auto& doc : documents) {
    benchmark::RegisterBenchmark(("Read/Json/" + doc->name).c_str(), ReadJson, doc.get());
    benchmark::RegisterBenchmark(("Read/nlohmann/" + doc->name).c_str(), ReadNlohmann, doc.get());
    benchmark::RegisterBenchmark(("Write/Json/" + doc->name).c_str(), WriteJson, doc.get());
    benchmark::RegisterBenchmark(("Write/nlohmann/" + doc->name).c_str(), WriteNlohmann, doc.get());
  }
  return true;
}();

}  // namespace
