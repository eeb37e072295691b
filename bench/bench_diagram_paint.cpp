// Painting a Diagram of many text items: the first paint lays every item out;
// later paints of the visible part only draw what they meet.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "core/options.h"
#include "diagram/ui/diagram_form.h"

namespace {

using namespace kyv;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_diagram_paint";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

void FillDiagram(int64_t count) {
  Diagram = TDiagramModel{};
  Diagram.TextItems.reserve(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    TDiagramTextItem item;
    item.Text = i % 3 == 0 ? "T_in = 300 K" : (i % 3 == 1 ? "alpha_DOT|2 x^2" : "Pump inlet");
    item.Rect = {static_cast<int16_t>(10 + (i % 8) * 120), static_cast<int16_t>(10 + (i / 8) * 20),
                 kUnmeasured, kUnmeasured};
    Diagram.TextItems.push_back(item);
  }
}

// Lays out and paints every item, as the first paint after a change does.
void BM_DiagramLayoutAndPaint(benchmark::State& state) {
  App();
  Options.ShowSubscripts = 1;
  QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
  const QRect all(0, 0, 2000, 32000);
  for (auto _ : state) {
    state.PauseTiming();
    FillDiagram(state.range(0));
    TDiagramPainter painter;
    state.ResumeTiming();
    QPainter p(&image);
    benchmark::DoNotOptimize(painter.Paint(p, 0, all, {true, true, false, 1}));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DiagramLayoutAndPaint)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN);

// A repaint of the visible part of a Diagram that is laid out already.
void BM_DiagramRepaintVisible(benchmark::State& state) {
  App();
  Options.ShowSubscripts = 1;
  FillDiagram(state.range(0));
  QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
  TDiagramPainter painter;
  {
    QPainter p(&image);
    painter.Paint(p, 0, QRect(0, 0, 2000, 32000), {true, true, false, 1});
  }
  for (auto _ : state) {
    QPainter p(&image);
    benchmark::DoNotOptimize(painter.Paint(p, 0, QRect(0, 0, 1000, 800), {true, true, false, 1}));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DiagramRepaintVisible)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN);

}  // namespace
