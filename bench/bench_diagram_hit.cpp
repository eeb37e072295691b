// Hit tests of a Diagram window holding n text items and 2n/5 objects (of
// which half lie in another window), at a point that hits nothing, so every
// entry is looked at: the time should grow in proportion to n.

#include <benchmark/benchmark.h>

#include "diagram/diagram_hit.h"

namespace kyv {
namespace {

void Fill(int32_t n, std::vector<TDiagramTextItem>& items, std::vector<TDiagramObject>& objects) {
  items.assign(static_cast<std::size_t>(n), {});
  for (int32_t i = 0; i < n; ++i) {
    const auto x = static_cast<int16_t>(10 + (i % 100) * 30), y = static_cast<int16_t>(10 + (i / 100) * 20);
    items[static_cast<std::size_t>(i)].Rect = {x, y, static_cast<int16_t>(x + 25), static_cast<int16_t>(y + 15)};
  }
  objects.assign(static_cast<std::size_t>(n * 2 / 5), {});
  for (std::size_t k = 0; k < objects.size(); ++k) {
    TDiagramObject& o = objects[k];
    o.Kind = static_cast<uint8_t>(k % 3);
    const auto x = static_cast<int16_t>(10 + (k % 50) * 60), y = static_cast<int16_t>(10 + (k / 50) * 25);
    o.Rect = {x, y, static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 20)};
    o.Size = 10;
    o.Window = static_cast<int16_t>(k % 2);
  }
}

void BM_DiagramHitTest(benchmark::State& state) {
  std::vector<TDiagramTextItem> items;
  std::vector<TDiagramObject> objects;
  Fill(static_cast<int32_t>(state.range(0)), items, objects);
  const TPixelPoint miss{5000, 5000};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ObjectAt(objects, 0, miss, false));
    benchmark::DoNotOptimize(TextItemIndexAt(items, 0, miss));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DiagramHitTest)->Arg(1250)->Arg(2500)->Arg(5000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace kyv
