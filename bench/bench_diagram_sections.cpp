// Writing and reading the Diagram sections of a large Diagram: 5,000 items
// (every tenth an input with a three-entry drop-down) and 2,000 objects, a
// third of them groups of two lines.

#include <benchmark/benchmark.h>

#include <string>

#include "diagram/diagram_buttons.h"
#include "diagram/diagram_model.h"
#include "files/diagram_sections.h"

namespace kyv {
namespace {

// Starts from an empty model because Diagram and DiagramButtons are globals: without the reset,
// the second argument pair would add its items to those left by the first.
void BuildLargeDiagram(int items, int objects) {
  Diagram = TDiagramModel{};
  DiagramButtons.clear();
  for (int k = 0; k < items; ++k) {
    TDiagramTextItem item;
    item.Text = "Item " + std::to_string(k);
    item.Rect = {static_cast<int16_t>(k % 800), static_cast<int16_t>(k % 600), kUnmeasured, kUnmeasured};
    if (k % 10 == 0) {
      item.Kind = dkInput;
      item.VarIndex = 1;
      item.DropDown = TDropDown{1, {"Water", "Air//T=300", "R134a"}};
    }
    Diagram.TextItems.push_back(std::move(item));
  }
  TDrawingObject marker;
  marker.Kind = okGroupMarker;
  // Each pass appends a group, a picture and a loose line, so the total rounds up to a multiple of
  // three: 200 requested objects take 67 passes and give 201.
  for (int k = 0; k < objects; k += 3) {
    TDrawingObject line;
    line.Rect = {1, 2, static_cast<int16_t>(k % 500), 40};
    TDrawingObject group;
    group.Kind = okPicture;
    group.Members = {line, line, marker};
    Diagram.Objects.push_back(group);
    TDrawingObject picture;
    picture.Kind = okPicture;
    picture.Picture = std::string(200, 'p');
    Diagram.Objects.push_back(picture);
    Diagram.Objects.push_back(line);
  }
  Diagram.DiagramEmpty = false;
}

void BM_DiagramSectionsSaveAndOpen(benchmark::State& state) {
  BuildLargeDiagram(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    TByteWriter w;
    WriteDiagramSections(w);
    const std::string bytes = w.Bytes();
    // Emptying both lists makes the next iteration write what this one read back, not the diagram
    // built before the loop.
    Diagram.TextItems.clear();
    Diagram.Objects.clear();
    TByteReader r(bytes);
    // The three calls share one reader and so must follow the order of the sections in the bytes;
    // a false result skips the rest.
    const bool ok = ReadDiagram(r, 10.0L) && ReadSection12(r) && ReadDiagramObjects(r, 10.0L);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
}
BENCHMARK(BM_DiagramSectionsSaveAndOpen)->Args({500, 200})->Args({5000, 2000})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kyv
