// Painting the Solution window of a large solution: the first paint after a
// solve measures every entry for the column width; scrolling a page later
// should cost the same whatever the number of variables. Measured (Release,
// CPU time, median of three, load about 10 on 8 cores) before the window
// kept its entry and text widths and after, at 100 / 1,000 / 10,000
// variables: a page of scrolling 2.78 / 16.8 / 156 ms -> 1.42 / 2.03 /
// 2.56 ms (target under 3 ms at 10,000); shown after a solve 3.18 / 17.7 /
// 157 ms -> 2.00 / 3.07 / 15.1 ms, and 82 ms at 10,000 when no text was
// measured before (target 0.1 s).
// BM_SolutionWindowPageDown pages the shown window through its key, scroll
// bar and paint event. Before and after each entry's stamp folded a word at
// a time instead of a byte (pinned to one core, smallest CPU ms of eight
// repetitions, load about 1), 100 / 10,000 variables: 1.38 / 3.79 ms ->
// 1.25 / 1.68 ms, a page at 10,000 1.34 times one at 100 (2.74 before).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <string>

#include "core/options.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "results/display_format.h"
#include "results/ui/solution_window.h"

namespace {

using namespace kyv;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_solution_window";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: torn down at exit after Qt's own statics, an
  // application that has processed window events crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// n solved variables with units, as a solve leaves them.
void BuildSolution(int n, Extended shift) {
  CreateMainProgramUnit();
  Options.ShowLocalValues = 0;
  Options.UseArraysWindow = 0;
  Options.ShowSubscripts = 1;
  Options.ComplexMode = 0;
  Options.AutoCheckUnits = 0;
  for (int i = 1; i <= n; ++i) {
    const int32_t index = AddVariable("T_" + std::to_string(i));
    AddToVariableOrder(index, {});
    TVariableRecord& v = Model.MainProgramUnit->Variable(index);
    v.Units = i % 2 ? "kJ/kg-K" : "m^2";
  }
  for (int i = 1; i <= n; ++i) Model.MainProgramUnit->Variable(i).Value = i * 1.2345L + shift;
}

void ChangeValues(int n, Extended shift) {
  for (int i = 1; i <= n; ++i) Model.MainProgramUnit->Variable(i).Value = i * 1.2345L + shift;
}

struct TWindow {
  TSolutionForm form;
  QImage image{560, 300, QImage::Format_RGB32};
  TWindow() {
    form.resize(560, 320);
    form.FormActivate();
  }
  void Paint(int viewTop) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(0, -viewTop);
    const TSolutionPage page =
        form.DisplaySolution(p, image.width() / form.CharWidth(), viewTop, image.height(), false);
    benchmark::DoNotOptimize(page.ContentHeight);
    bottom = page.ContentHeight;
  }
  int bottom = 0;
};

// One page further down (back to the top at the end), the window already
// drawn once.
void BM_SolutionScrollPage(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  BuildSolution(n, 0);
  TWindow w;
  w.Paint(0);
  int top = 0;
  for (auto _ : state) {
    top += w.image.height();
    if (top >= w.bottom) top = 0;
    w.Paint(top);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_SolutionScrollPage)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()
    ->Unit(benchmark::kMillisecond);

// Page Down in the shown window, through the key, the scroll bar and the
// viewport's own paint event, as a user paging through the solution meets
// it (back to the top at the end).
void BM_SolutionWindowPageDown(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  BuildSolution(n, 0);
  TSolutionForm form;
  form.resize(560, 320);
  form.show();
  form.FormActivate();
  QApplication::processEvents();
  QScrollBar* bar = form.View->verticalScrollBar();
  for (auto _ : state) {
    if (bar->value() >= bar->maximum()) {
      state.PauseTiming();
      bar->setValue(0);
      QApplication::processEvents();
      state.ResumeTiming();
    }
    form.FormKeyDown(Qt::Key_PageDown);
    QApplication::processEvents();
  }
  if (bar->maximum() <= 0) state.SkipWithError("the window had nothing to scroll");
  state.SetComplexityN(n);
}
BENCHMARK(BM_SolutionWindowPageDown)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()
    ->Unit(benchmark::kMillisecond);

// The first paint after a solve changed every value; with `forgetTexts`, no
// text was measured before either (the first solve of a session).
void PaintAfterSolve(benchmark::State& state, bool forgetTexts) {
  App();
  const int n = static_cast<int>(state.range(0));
  BuildSolution(n, 0);
  TWindow w;
  w.Paint(0);
  Extended shift = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shift += 1;
    ChangeValues(n, shift);
    if (forgetTexts) w.form.TextWidths.clear();
    state.ResumeTiming();
    w.Paint(0);
  }
  state.SetComplexityN(n);
}

void BM_SolutionShownAfterSolve(benchmark::State& state) { PaintAfterSolve(state, false); }
BENCHMARK(BM_SolutionShownAfterSolve)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_SolutionShownFirstTime(benchmark::State& state) { PaintAfterSolve(state, true); }
BENCHMARK(BM_SolutionShownFirstTime)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
