// The layout's cost: a snapshot resolves every object's rectangle in one walk down the tree, and a
// single rectangle (a scenario's expectation) is resolved from its root down. The screens are a
// hundred windows of a hundred rows each, every window a column and every row a grid of two
// cells: ten thousand objects and more under one canvas.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/rect_layout.h"
#include "fpsclient/platform/engine/snapshot.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

namespace {

struct Screen {
  explicit Screen(int windows) {
    engine::EngineOptions options;
    options.persistentDataPath = folder.path();
    engine = std::make_unique<engine::Engine>(options);
    engine::GameObject* canvas = engine->CreateObject("canvas");
    canvas->AddComponent<engine::Canvas>();
    for (int w = 0; w < windows; ++w) {
      engine::GameObject* window = canvas->AddChild("window");
      window->rect.anchorMin = {0, 0};
      window->rect.anchorMax = {1, 1};
      window->rect.sizeDelta = {-40, -40};
      window->AddComponent<engine::LayoutGroup>()->spacing = 4;
      for (int r = 0; r < 100; ++r) {
        engine::GameObject* row = window->AddChild("row");
        row->rect.sizeDelta = {0, 18};
        auto* grid = row->AddComponent<engine::LayoutGroup>();
        grid->axis = engine::LayoutGroup::Axis::Grid;
        grid->cellSize = {400, 18};
        row->AddChild("name")->AddComponent<engine::Text>()->text = "row";
        last = row->AddChild("value");
        last->AddComponent<engine::Text>()->text = "42";
      }
    }
  }
  engine::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
  engine::GameObject* last = nullptr;
};

void BM_SnapshotResolvesEveryRectangle(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::Snapshot(*screen.engine));
  state.SetItemsProcessed(state.iterations() * state.range(0) * 300);
}
BENCHMARK(BM_SnapshotResolvesEveryRectangle)->Arg(1)->Arg(34)->Unit(benchmark::kMillisecond);

// The walk alone, without the snapshot's JSON: what the layout adds to a snapshot.
void Walk(const engine::GameObject& parent, const engine::Rect& rect, float& sum) {
  engine::ForEachChildRect(parent, rect,
                           [&](const engine::GameObject& child, const engine::Rect& r) {
                             sum += r.y;
                             Walk(child, r, sum);
                           });
}

void BM_WalkResolvesEveryRectangle(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  const engine::GameObject& canvas = *screen.engine->Find("canvas");
  for (auto _ : state) {
    float sum = 0;
    Walk(canvas, engine::RootRect(canvas), sum);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 300);
}
BENCHMARK(BM_WalkResolvesEveryRectangle)->Arg(34)->Unit(benchmark::kMillisecond);

void BM_OneRectangleAtTheEndOfAColumn(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::ResolvedRect(*screen.last));
}
BENCHMARK(BM_OneRectangleAtTheEndOfAColumn)->Arg(34)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace fpsclient
