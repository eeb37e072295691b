// Copying a large Diagram selection into the clipboard's blocks and pasting
// it back: items bound to their variables by name, groups read recursively.
// The cost should grow linearly with the items and objects.

#include <benchmark/benchmark.h>

#include <string>

#include "diagram/diagram_clipboard.h"
#include "model/program_units.h"
#include "model/variables.h"

namespace kyv {
namespace {

// Replaces the global Diagram with a repeatable model in which everything is selected. The
// variables are created first, because the input items refer to them by index.
void BuildSelection(int items, int objects) {
  Diagram = TDiagramModel{};
  CreateMainProgramUnit();
  for (int k = 0; k < 50; ++k) FindOrAddVariable("V" + std::to_string(k), 0);
  for (int k = 0; k < items; ++k) {
    TDiagramTextItem item;
    item.Text = "Item " + std::to_string(k);
    item.Rect = {static_cast<int16_t>(k % 800), static_cast<int16_t>(k % 600), 60, 20};
    if (k % 10 == 0) {
      item.Kind = dkInput;
      // Only multiples of 10 get here, so the index is 1, 11, 21, 31 or 41 and many items share a
      // variable.
      item.VarIndex = static_cast<int16_t>(1 + k % 50);
      item.DropDown = TDropDown{1, {"Water", "Air//T=300", "R134a"}};
    }
    item.Selected = 1;
    Diagram.TextItems.push_back(std::move(item));
  }
  TDrawingObject marker;
  marker.Kind = okGroupMarker;
  // Each pass adds a group and a single line, hence the step of 2: 200 objects come from 100
  // passes.
  for (int k = 0; k < objects; k += 2) {
    TDrawingObject line;
    line.Rect = {1, 2, static_cast<int16_t>(k % 500), 40};
    line.Selected = 1;
    TDrawingObject group;
    group.Kind = okPicture;
    // The marker comes last, after the two member lines.
    group.Members = {line, line, marker};
    group.Selected = 1;
    Diagram.Objects.push_back(group);
    Diagram.Objects.push_back(line);
  }
}

void BM_DiagramClipboardCopyAndPaste(benchmark::State& state) {
  BuildSelection(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const TDiagramModel original = Diagram;
  for (auto _ : state) {
    platform::ClipboardContent content;
    PutDiagramFormats(CopyDiagramSelection(Diagram, 0), content);
    const TDiagramPasteResult pasted = PasteDiagramFormats(Diagram, content, 1);
    benchmark::DoNotOptimize(pasted.Items);
    state.PauseTiming();
    // Pasting changes Diagram, so it is restored outside the timing; otherwise each pass would
    // start from a different model.
    Diagram = original;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
}
// Items and objects both grow tenfold, so linear cost shows as about ten times the time.
BENCHMARK(BM_DiagramClipboardCopyAndPaste)->Args({500, 200})->Args({5000, 2000})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kyv
